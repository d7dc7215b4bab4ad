// The toolkit rules of the shared window model: names, focus, the gauge range, the radio
// group, items and selection, pictures, views, text decoding and the headless label size.
#include <gtest/gtest.h>

#include <climits>

#include "platform/common/display_text.h"
#include "platform/common/window_model.h"
#include "platform/native/native.h"
#include "platform/platform_error.h"
#include "tests/common/by_platform.h"
#include "tests/unit/harness.h"

namespace zr {
namespace {

// The message of the platform error that [action] raises, or "(none)".
template <typename F>
std::string ErrorOf(F action) {
  // Only a PlatformError is turned into text; an exception of another type leaves this function
  // and fails the test. Because success yields "(none)", a table can list accepted and refused
  // inputs in one column and compare them with one EXPECT_EQ.
  try {
    action();
  } catch (const PlatformError& error) {
    return error.Message();
  }
  return "(none)";
}

// The window is built from files, and members are initialised in the order of their declaration,
// so files has to stay above window. Googletest builds a fresh fixture for each test, so no
// control, name or focus carries over from one test to the next.
class WindowModelTest : public ::testing::Test {
 protected:
  NativeFiles files;
  WindowModel window{files};
};

TEST_F(WindowModelTest, TheWindowStartsHiddenAtItsPlaceWithANominalFrame) {
  const WindowState& s = window.State();
  EXPECT_EQ(s.caption, " ");
  EXPECT_FALSE(s.visible);
  EXPECT_FALSE(s.waitCursor);
  EXPECT_EQ(s.bounds.left, 207);
  EXPECT_EQ(s.bounds.top, 152);
  // A client area of 104 by 1 inside a 3-pixel frame with a 19-pixel caption bar.
  EXPECT_EQ(s.bounds.width, 110);
  // The height is 1 + 19 + 2 * 3 = 26; the caption bar adds nothing to the width, which is 104 + 2
  // * 3 = 110.
  EXPECT_EQ(s.bounds.height, 26);
  EXPECT_EQ(window.Focused(), nullptr);
  EXPECT_TRUE(window.Controls().empty());
}

TEST_F(WindowModelTest, ComponentNamesMustBeIdentifiers) {
  struct Case {
    std::string name;
    std::string error;
  };
  // The message repeats the refused name byte for byte, whether its accented letter comes as UTF-8
  // or as one single byte. The doubled single quotes are part of the expected text.
  const Case cases[] = {
      {"ok", "(none)"},
      {"_", "(none)"},
      {"Btn_2x", "(none)"},
      {"2go", "''2go'' is not a valid component name"},
      {"a b", "''a b'' is not a valid component name"},
      {"a-b", "''a-b'' is not a valid component name"},
      {"%A", "''%A'' is not a valid component name"},
      {"\"q\"", "''\"q\"'' is not a valid component name"},
      {"caf\xC3\xA9", "''caf\xC3\xA9'' is not a valid component name"},
      {"\xE9t\xE9", "''\xE9t\xE9'' is not a valid component name"},
  };
  for (const Case& c : cases) {
    ControlModel& control = window.Create(ControlKind::Button);
    EXPECT_EQ(ErrorOf([&] { window.SetName(control, c.name); }), c.error) << c.name;
    // A refused name must not be stored even in part: the control was created in this round, so
    // its name is still the empty one.
    EXPECT_EQ(control.Name(), c.error == "(none)" ? c.name : "") << c.name;
  }
}

TEST_F(WindowModelTest, NamesAreUniqueInAnyCaseAcrossKindsButEmptyNamesRepeat) {
  ControlModel& first = window.Create(ControlKind::Edit);
  window.SetName(first, "Field");
  ControlModel& other = window.Create(ControlKind::ListBox);
  // The message shows the name as it was asked for, "fIELD", and not the spelling "Field" that the
  // first control holds.
  EXPECT_EQ(ErrorOf([&] { window.SetName(other, "fIELD"); }),
            "A component named fIELD already exists");
  EXPECT_EQ(other.Name(), "");
  // Empty names never clash.
  window.SetName(other, "");
  ControlModel& third = window.Create(ControlKind::Text);
  // The second control has just been given the empty name as well, so two controls now share it
  // without an error.
  EXPECT_EQ(ErrorOf([&] { window.SetName(third, ""); }), "(none)");
  // A destroyed control frees its name.
  window.Destroy(first);
  // The same control was refused this name above, in another letter case; the destruction of the
  // first control is what lets it through now.
  EXPECT_EQ(ErrorOf([&] { window.SetName(other, "FIELD"); }), "(none)");
  EXPECT_EQ(window.Controls().size(), 2u);
  EXPECT_EQ(window.ModelOf(first), nullptr);
  EXPECT_EQ(window.ModelOf(other), &other);
}

TEST_F(WindowModelTest, OnlyAVisibleEnabledControlTakesTheFocus) {
  ControlModel& edit = window.Create(ControlKind::Edit);
  const std::string refused = "Cannot focus a disabled or invisible window";
  // The window's own visibility does not matter.
  ASSERT_FALSE(window.State().visible);
  EXPECT_EQ(ErrorOf([&] { window.Focus(edit); }), "(none)");
  EXPECT_EQ(window.Focused(), &edit);

  // Hiding the focused control takes the focus from it at once, so the window never reports a
  // focused control that Focus itself would refuse. Disabling it, further down, does the same.
  edit.SetVisible(false);
  EXPECT_EQ(window.Focused(), nullptr);
  EXPECT_EQ(ErrorOf([&] { window.Focus(edit); }), refused);
  edit.SetVisible(true);
  // The control is made visible again first, so that being disabled is the one reason left for the
  // refusal.
  edit.SetEnabled(false);
  EXPECT_EQ(ErrorOf([&] { window.Focus(edit); }), refused);
  edit.SetEnabled(true);
  window.Focus(edit);
  edit.SetEnabled(false);
  EXPECT_EQ(window.Focused(), nullptr);

  edit.SetEnabled(true);
  window.Focus(edit);
  // The focus has to be dropped together with the control, or Focused would go on returning a
  // pointer to a control that was destroyed.
  window.Destroy(edit);
  EXPECT_EQ(window.Focused(), nullptr);
}

TEST_F(WindowModelTest, TheGaugeKeepsItsProgressWithin0To100) {
  ControlModel& gauge = window.Create(ControlKind::Progress);
  EXPECT_EQ(gauge.Progress(), 0);
  // The cases run in order on one gauge, which tells clamping from ignoring: INT32_MAX follows a
  // kept 0 and must still give 100, and INT32_MIN follows a kept 100 and must give 0.
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {42, 42}, {0, 0}, {100, 100}, {150, 100}, {-5, 0}, {INT32_MAX, 100}, {INT32_MIN, 0}};
  for (const auto& [given, kept] : cases) {
    gauge.SetProgress(given);
    EXPECT_EQ(gauge.Progress(), kept) << given;
  }
}

TEST_F(WindowModelTest, AllRadioButtonsOfTheWindowFormOneGroup) {
  ControlModel& one = window.Create(ControlKind::Radio);
  ControlModel& two = window.Create(ControlKind::Radio);
  ControlModel& box = window.Create(ControlKind::Check);
  // The check box is ticked before the radio buttons, so that a group rule reaching beyond radio
  // buttons would untick it and show up below.
  box.SetChecked(true);
  one.SetChecked(true);
  two.SetChecked(true);
  EXPECT_FALSE(one.Checked());
  EXPECT_TRUE(two.Checked());
  EXPECT_TRUE(box.Checked());
  // What the user ticks follows the same rule.
  one.SetChecked(true, Origin::User);
  EXPECT_TRUE(one.Checked());
  EXPECT_FALSE(two.Checked());
  // Unchecking touches nobody else; a check box is in no group.
  one.SetChecked(false);
  box.SetChecked(false);
  EXPECT_FALSE(one.Checked());
  // With the first button unchecked the second one does not step in, so the group may stand with
  // no button checked.
  EXPECT_FALSE(two.Checked());
}

TEST_F(WindowModelTest, ItemsAreInsertedWithinTheListOnly) {
  ControlModel& list = window.Create(ControlKind::ListBox);
  list.InsertItem(-1, "b");  // -1 appends
  list.InsertItem(0, "a");   // before the first
  list.InsertItem(2, "d");   // at the count: appends
  // The list is a, b, d at this point; inserting at 2 moves "d" to 3 and gives a, b, c, d.
  list.InsertItem(2, "c");
  list.AddItem("e");
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  // With five items the valid positions run from -1 to 5, since -1 and the count both append; -2
  // and 6 are therefore the nearest wrong ones.
  for (std::int32_t bad : {-2, 6, INT32_MIN, INT32_MAX})
    EXPECT_EQ(ErrorOf([&] { list.InsertItem(bad, "x"); }), "Unable to insert a line") << bad;
  EXPECT_EQ(list.ItemCount(), 5);
  EXPECT_EQ(list.Item(4), "e");
  // Reading is stricter than inserting: -1 and 5, both of which InsertItem would take as an
  // append, name no item here.
  for (std::int32_t bad : {-1, 5, INT32_MIN, INT32_MAX})
    EXPECT_EQ(ErrorOf([&] { list.Item(bad); }), "List index out of bounds") << bad;
  // An index with no item deletes nothing.
  for (std::int32_t bad : {-1, 5, INT32_MIN, INT32_MAX}) list.DeleteItem(bad);
  EXPECT_EQ(list.ItemCount(), 5);
}

TEST_F(WindowModelTest, TheSelectionFollowsItsItem) {
  ControlModel& list = window.Create(ControlKind::ListBox);
  for (const char* item : {"a", "b", "c", "d"}) list.AddItem(item);
  EXPECT_EQ(list.SelectedIndex(), -1);
  // The selection is kept as an index, so the model has to shift it to stay on "c": 2 becomes 3
  // after the insertion at 0, stays 3 after the one at 4, and returns to 2 when item 0 goes.
  list.SetSelectedIndex(2);  // "c"
  list.InsertItem(0, "z");   // before it
  EXPECT_EQ(list.SelectedIndex(), 3);
  list.InsertItem(4, "y");  // after it
  EXPECT_EQ(list.SelectedIndex(), 3);
  list.DeleteItem(0);  // before it
  EXPECT_EQ(list.SelectedIndex(), 2);
  EXPECT_EQ(list.Item(2), "c");
  list.DeleteItem(2);  // the selected item itself
  // No neighbour inherits the selection when the selected item is deleted.
  EXPECT_EQ(list.SelectedIndex(), -1);
  // An index outside the items clears the selection.
  for (std::int32_t bad : {-7, 4, INT32_MIN, INT32_MAX}) {
    // Four items are left, a, b, y and d, so 4 is the first index past the end. Selecting a valid
    // item first gives the bad index something to clear.
    list.SetSelectedIndex(1);
    list.SetSelectedIndex(bad);
    EXPECT_EQ(list.SelectedIndex(), -1) << bad;
    list.SetSelectedIndex(bad, Origin::User);
    EXPECT_EQ(list.SelectedIndex(), -1) << bad;
  }
}

TEST_F(WindowModelTest, ClearingItemsKeepsAComboBoxText) {
  ControlModel& combo = window.Create(ControlKind::Combo);
  combo.SetCaption("typed");
  combo.AddItem("one");
  combo.SetSelectedIndex(0);
  combo.ClearItems();
  EXPECT_EQ(combo.ItemCount(), 0);
  EXPECT_EQ(combo.SelectedIndex(), -1);
  // Neither selecting "one" nor clearing the items touches the caption: the model keeps the combo
  // box text apart from its list.
  EXPECT_EQ(combo.Caption(), "typed");
}

TEST_F(WindowModelTest, AReplacedItemLosesTheSelectionAndAllItemsMayBeReplacedAtOnce) {
  ControlModel& list = window.Create(ControlKind::ListBox);
  for (const char* item : {"a", "b", "c"}) list.AddItem(item);
  list.SetSelectedIndex(1);
  list.ReplaceItem(2, "z");  // not the selected one
  EXPECT_EQ(list.SelectedIndex(), 1);
  list.ReplaceItem(1, "y");  // as if deleted and inserted again: nothing selected
  EXPECT_EQ(list.SelectedIndex(), -1);
  EXPECT_EQ(list.Items(), (std::vector<std::string>{"a", "y", "z"}));
  // A replacement needs an item that exists, so -1 is an error here although InsertItem takes it
  // as an append.
  for (std::int32_t bad : {-1, 3, INT32_MIN, INT32_MAX})
    EXPECT_EQ(ErrorOf([&] { list.ReplaceItem(bad, "x"); }), "List index out of bounds") << bad;

  ControlModel& combo = window.Create(ControlKind::Combo);
  combo.SetCaption("typed");
  combo.AddItem("old");
  combo.SetSelectedIndex(0);
  // Equal items are allowed in one list, and setting the whole list drops the selection even
  // though index 0 still exists afterwards.
  combo.SetItems({"p", "q", "p"});
  EXPECT_EQ(combo.Items(), (std::vector<std::string>{"p", "q", "p"}));
  EXPECT_EQ(combo.SelectedIndex(), -1);
  EXPECT_EQ(combo.Caption(), "typed");
}

TEST_F(WindowModelTest, PicturesAreChosenByTheirExtensionBeforeTheFileIsRead) {
  test::TempDir dir;
  struct Case {
    std::string file;
    std::string error;
  };
  // The extension is reported in lower case and without any trimming, so a closing quote stays
  // part of it and makes ".bmp" unknown. A name without an extension is reported as a lone dot.
  // The last two files do not exist, yet they get past the extension check, in upper case too, and
  // fail only on opening.
  const Case cases[] = {
      {"pic.txt", "Unknown picture file extension (.txt)"},
      {"PIC.GIF", "Unknown picture file extension (.gif)"},
      {"\"pic.bmp\"", "Unknown picture file extension (.bmp\")"},
      {"noext", "Unknown picture file extension (.)"},
      {"dir.bmp/file", test::ByPlatform("Unknown picture file extension (.)",
                                        "Unknown picture file extension (.bmp/file)")},
      {"dir.bmp\\file", "Unknown picture file extension (.)"},
      {"pic.", "Unknown picture file extension (.)"},
      {"", "Unknown picture file extension (.)"},
      {dir.File("missing.bmp"), "Cannot open file " + dir.File("missing.bmp")},
      {dir.File("missing.EMF"), "Cannot open file " + dir.File("missing.EMF")},
  };
  ControlModel& bitmap = window.Create(ControlKind::Bitmap);
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { bitmap.LoadPicture(c.file); }), c.error) << c.file;
    EXPECT_EQ(bitmap.PictureFile(), "");
  }
  // Without a view the picture is recorded as named, for every known extension.
  for (const char* name : {"a.bmp", "b.ICO", "c.Wmf", "d.emf"}) {
    const std::string file = dir.Write(name, "bytes");
    // The content "bytes" is no picture in any of these formats; it is accepted because decoding
    // is the view's work and this control has no view.
    EXPECT_EQ(ErrorOf([&] { bitmap.LoadPicture(file); }), "(none)") << name;
    EXPECT_EQ(bitmap.PictureFile(), file);
  }
}

// A view that writes down what the model tells it.
class RecordingView : public ControlView {
 public:
  // The test owns the log, because the view itself is handed over to the control in a unique_ptr;
  // the test reads the entries from its own vector.
  explicit RecordingView(std::vector<std::string>& log) : log_(log) {}
  void Refresh(const ControlModel&, Change change) override { log_.push_back(Word(change)); }
  void RefreshItems(const ControlModel& model, ItemChange change, std::int32_t index) override {
    // The words are looked up by the number of the enumerator, so they must stand in the order of
    // ItemChange. The same holds for the tables of PictureFormat and Change below.
    static const char* const kWords[] = {"inserted", "removed", "replaced", "cleared",
                                         "all replaced"};
    std::string line = std::string(kWords[static_cast<int>(change)]) + " " + std::to_string(index) +
                       " of " + std::to_string(model.ItemCount());
    // The item's text is read only when the index names an item that is present. After a clearing
    // the index is -1, and Item would raise "List index out of bounds".
    if (change == ItemChange::Inserted || change == ItemChange::Replaced) {
      line += ' ';
      line += model.Item(index);
    }
    log_.push_back(line);
  }
  std::string ShowPicture(const std::string& path, PictureFormat format,
                          const std::string& bytes) override {
    static const char* const kFormats[] = {"bmp", "ico", "wmf", "emf"};
    log_.push_back("picture " + path + " " + kFormats[static_cast<int>(format)] + " " + bytes);
    // The returned text is the error, and an empty one means that the picture was shown. A file
    // holding "broken" thus plays the part of a picture that cannot be decoded.
    return bytes == "broken" ? "Bitmap image is not valid" : "";
  }
  Bounds LabelSize(const std::string& caption) override {
    log_.push_back("measure " + caption);
    // These sizes differ on purpose from the headless ones, so a test can tell who measured:
    // "hello" is 105 by 17 here, but 30 by 13 by the headless rule.
    return Bounds{0, 0, 100 + static_cast<std::int32_t>(caption.size()), 17};
  }
  static std::string Word(Change change) {
    static const char* const kWords[] = {"name",      "bounds",  "visible",  "enabled",
                                         "caption",   "checked", "progress", "picture",
                                         "selection", "focus",   "cursor"};
    return kWords[static_cast<int>(change)];
  }

 private:
  std::vector<std::string>& log_;
};

class RecordingWindowView : public WindowView {
 public:
  void Refresh(const WindowModel&, Change change) override {
    log.push_back(RecordingView::Word(change));
  }
  std::vector<std::string> log;
};

TEST_F(WindowModelTest, EverySystemChangeReachesTheViewAndNoUserChangeDoes) {
  std::vector<std::string> log;
  ControlModel& edit = window.Create(ControlKind::Edit);
  edit.SetView(std::make_unique<RecordingView>(log));
  window.SetName(edit, "e");
  edit.SetTop(1);
  edit.SetLeft(2);
  edit.SetWidth(3);
  edit.SetHeight(4);
  // A new control is already visible and enabled, or it could not take the focus in the focus
  // test. Both calls are logged all the same: the model reports a setting even when the value
  // stays as it was.
  edit.SetVisible(true);
  edit.SetEnabled(true);
  edit.SetCaption("x");
  edit.SetChecked(false);
  edit.SetProgress(5);
  edit.AddItem("i");
  edit.SetSelectedIndex(0);
  edit.DeleteItem(0);
  edit.ClearItems();
  window.Focus(edit);
  // Deleting the selected item gives two entries, "removed" and then "selection". The clearing
  // that follows gives one, as no selection is left to lose.
  EXPECT_EQ(log, (std::vector<std::string>{"name", "bounds", "bounds", "bounds", "bounds",
                                           "visible", "enabled", "caption", "checked", "progress",
                                           "inserted 0 of 1 i", "selection", "removed 0 of 0",
                                           "selection", "cleared -1 of 0", "focus"}));
  log.clear();
  // Changes of user origin are stored in the model but not sent back to the view.
  edit.SetCaption("typed", Origin::User);
  edit.SetChecked(true, Origin::User);
  edit.SetSelectedIndex(-1, Origin::User);
  edit.SetEdge(&Bounds::left, 1, Origin::User);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(edit.Caption(), "typed");
  EXPECT_EQ(edit.GetBounds().left, 1);

  RecordingWindowView windowView;
  window.SetView(&windowView);
  window.SetEdge(&Bounds::top, 1);
  window.SetEdge(&Bounds::left, 2);
  window.SetEdge(&Bounds::width, 3);
  window.SetEdge(&Bounds::height, 4);
  // This fifth edge is stored, as the height of 5 below shows, but adds no entry: the log holds
  // four "bounds" for five calls.
  window.SetEdge(&Bounds::height, 5, Origin::User);
  window.SetCaption("c");
  window.SetVisible(true);
  window.SetWaitCursor(true);
  window.Destroy(edit);  // it had the focus
  EXPECT_EQ(windowView.log, (std::vector<std::string>{"bounds", "bounds", "bounds", "bounds",
                                                      "caption", "visible", "cursor", "focus"}));
  EXPECT_EQ(window.State().bounds.width, 3);
  EXPECT_EQ(window.State().bounds.height, 5);
  EXPECT_TRUE(window.State().waitCursor);
  // The window is given a plain pointer to a local view, and the fixture's window outlives this
  // test body, so the view is detached before it goes out of scope.
  window.SetView(nullptr);
}

// Each item change names the one item it concerns, so that a view changes one row.
TEST_F(WindowModelTest, EveryItemChangeNamesItsItem) {
  std::vector<std::string> log;
  ControlModel& list = window.Create(ControlKind::ListBox);
  list.SetView(std::make_unique<RecordingView>(log));
  // The texts are equal on purpose: only the index can tell the rows apart, so a view that
  // searched for the text could change the wrong one.
  list.AddItem("same");
  list.AddItem("same");
  list.InsertItem(1, "same");
  list.InsertItem(0, "first");
  list.SetSelectedIndex(2);
  list.DeleteItem(3);
  list.ReplaceItem(1, "new");
  // Item 2 is the selected one, so this replacement also logs "selection", while replacing item 1
  // just before does not. The later SetItems and ClearItems find nothing selected and log one
  // entry each, with -1 as they concern no single item.
  list.ReplaceItem(2, "other");
  list.DeleteItem(0);
  list.SetItems({"x", "y"});
  list.ClearItems();
  EXPECT_EQ(log, (std::vector<std::string>{"inserted 0 of 1 same", "inserted 1 of 2 same",
                                           "inserted 1 of 3 same", "inserted 0 of 4 first",
                                           "selection", "removed 3 of 3", "replaced 1 of 3 new",
                                           "replaced 2 of 3 other", "selection", "removed 0 of 2",
                                           "all replaced -1 of 2", "cleared -1 of 0"}));
}

TEST_F(WindowModelTest, AViewDecodesThePictureAndMeasuresTheLabel) {
  test::TempDir dir;
  std::vector<std::string> log;
  ControlModel& bitmap = window.Create(ControlKind::Bitmap);
  bitmap.SetView(std::make_unique<RecordingView>(log));
  const std::string good = dir.Write("good.bmp", "pixels");
  const std::string bad = dir.Write("bad.bmp", "broken");
  bitmap.LoadPicture(good);
  // The view decodes before the model records the name. On failure the model therefore keeps the
  // earlier file and sends no "picture" change, which is why the log ends with the attempt itself.
  EXPECT_EQ(ErrorOf([&] { bitmap.LoadPicture(bad); }), "Bitmap image is not valid");
  EXPECT_EQ(bitmap.PictureFile(), good);
  EXPECT_EQ(log, (std::vector<std::string>{"picture " + good + " bmp pixels", "picture",
                                           "picture " + bad + " bmp broken"}));

  log.clear();
  ControlModel& label = window.Create(ControlKind::Text);
  label.SetView(std::make_unique<RecordingView>(log));
  label.SetLeft(7);
  label.SetWidth(1);
  label.SetCaption("hello");
  EXPECT_EQ(label.GetBounds().left, 7);
  // The width of 1 set before is overwritten by the measured 100 + 5 = 105. Only the size is taken
  // from the view: it returns 0 for left, and the label stays at 7.
  EXPECT_EQ(label.GetBounds().width, 105);
  EXPECT_EQ(label.GetBounds().height, 17);
  EXPECT_EQ(log,
            (std::vector<std::string>{"bounds", "bounds", "caption", "measure hello", "bounds"}));
}

TEST_F(WindowModelTest, ALabelWithoutAViewTakesTheHeadlessSize) {
  ControlModel& label = window.Create(ControlKind::Text);
  ControlModel& button = window.Create(ControlKind::Button);
  for (ControlModel* control : {&label, &button}) {
    control->SetWidth(500);
    control->SetHeight(500);
    control->SetCaption("four");
  }
  // "four" has 4 characters on one line, so the label becomes 4 * 6 = 24 by 13 and the 500 by 500
  // set before is lost.
  EXPECT_EQ(label.GetBounds().width, 24);
  EXPECT_EQ(label.GetBounds().height, 13);
  EXPECT_EQ(button.GetBounds().width, 500);  // only a text label sizes itself
}

TEST(HeadlessLabelSize, SixPixelsACharacterOfTheLongestLineAnd13ALine) {
  struct Case {
    std::string caption;
    std::int32_t width, height;
  };
  // A carriage return with a line feed is one break, and either of them alone is one too, so
  // "a\rb\nc" has 3 lines and is 39 high. A break at the end opens an empty line: "line\n" is 26
  // high. "Tom && Jerry" has 12 characters, of which 11 show, so it is 66 wide; "&&&x" shows "&x"
  // and is 12 wide.
  const Case cases[] = {
      {"", 0, 13},
      {"abc", 18, 13},
      {"ab\r\nabcd", 24, 26},
      {"a\rb\nc", 6, 39},
      {"line\n", 24, 26},
      {"\n\n", 0, 39},
      {"caf\xC3\xA9", 24, 13},  // UTF-8: four characters
      {"caf\xE9", 24, 13},      // Windows-1252: four characters
      {"\t", 6, 13},
      // A mnemonic's mark takes no room; "&&" shows one "&".
      {"&Name:", 30, 13},
      {"Tom && Jerry", 66, 13},
      {"a&", 6, 13},
      {"&&&x", 12, 13},
      {"&caf\xC3\xA9", 24, 13},
  };
  for (const Case& c : cases) {
    const Bounds size = HeadlessLabelSize(c.caption);
    EXPECT_EQ(size.width, c.width) << c.caption;
    EXPECT_EQ(size.height, c.height) << c.caption;
  }
}

TEST(DisplayText, ValidUtf8StaysAndAnythingElseIsWindows1252) {
  // The choice falls on the whole string: one malformed sequence makes every byte be read as
  // Windows-1252. In the cut "\xE2\x82" the two bytes become two characters, U+00E2 and U+201A.
  // The last case passes its length of 3, because a string built from the literal alone would end
  // at the zero byte.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"\x80", "\xE2\x82\xAC"},
      {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"\x9F\xFF", "\xC5\xB8\xC3\xBF"},
      {"\xA0", "\xC2\xA0"},
      // Bytes that the code page leaves undefined keep their Latin-1 value.
      {"\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      // Malformed UTF-8 (overlong, surrogate, cut, above U+10FFFF) is read as Windows-1252.
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"\xE2\x82", "\xC3\xA2\xE2\x80\x9A"},
      {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [bytes, shown] : cases) EXPECT_EQ(DisplayText(bytes), shown) << bytes;
}

}  // namespace
}  // namespace zr
