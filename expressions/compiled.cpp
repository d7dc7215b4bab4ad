// The compiler of evaluated texts and the walk that evaluates them. The compiler reads a text
// as the evaluation scans it and records, in order, what the scan meets: the plain text, each
// reference, each call (cut into its arguments by the row of its function) and the first
// fault, after which the scan would stop; then it compiles the evaluated arguments of the
// calls it met, each in the same way, one after the other (so that no depth of nesting
// deepens the compiler's own stack).
#include "expressions/compiled.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "expressions/arguments.h"
#include "expressions/evaluate.h"
#include "expressions/functions.h"
#include "expressions/variables.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr {

namespace {

// The longest plain text of one piece; a longer stretch of the base is several pieces.
constexpr std::uint32_t kLongestPiece = kLongText - 1;

// The position of the first "%" or "@" in [s] from [from] on, or the end of [s].
size_t NextSpecial(std::string_view s, size_t from) {
  while (from < s.size() && s[from] != '%' && s[from] != '@') ++from;
  return from;
}

constexpr std::uint32_t kNoClose = UINT32_MAX;

// A fault of a text, raised when evaluation reaches it; [text] is what it is about (the name of
// an unknown function, the text or the argument that has a quote at one end only), with, for
// an argument, its place in the row.
struct Fault {
  FaultKind kind;
  std::string_view text;
  std::uint8_t argument = kNoArgument;
  static constexpr std::uint8_t kNoArgument = UINT8_MAX;
};

// Where a piece stands in the base, for a store that keeps places.
struct Place {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

}  // namespace

struct CompiledExpressions::Store final : ArgumentStore {
  explicit Store(std::string_view base) : ArgumentStore(base) {}

  // The pieces of the expressions, each expression's side by side (which, like the
  // arguments, grow only while the store compiles), and the counts of the expressions of
  // kManyPieces pieces or more, by their first piece.
  std::vector<Piece> pieces;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> manyCounts;
  std::vector<Fault> faults;
  std::vector<std::string_view> longTexts;
  // For a store that keeps places (a walk's, never evaluated): where each piece stands, by its
  // index, and the text of each argument as the row prepares it. Its expressions are held as
  // their pieces however many they are, and a text that is a whole number stays a text.
  bool keepsPlaces = false;
  std::vector<Place> places;
  std::vector<std::string_view> argumentTexts;

  // While a text is compiled: the text, the evaluated arguments of its calls left to compile
  // and whether those are being compiled, and, once a nested text looks for its group, where
  // each "(" of the text stands and where its group closes (kNoClose where it never does), in
  // the order they stand.
  std::string_view outermost;
  std::vector<std::uint32_t> toCompile;
  bool nested = false;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> groups;
  bool groupsFound = false;

  std::string_view Base() const { return base_; }
  std::uint32_t At(std::string_view part) const {
    return static_cast<std::uint32_t>(part.data() - base_.data());
  }
  std::string_view LongText(std::uint32_t index) const override { return longTexts[index]; }
  // [text] as a Text piece.
  Piece RawText(std::string_view text) {
    if (text.size() >= kLongText) {
      longTexts.push_back(text);
      return Piece::LongText(static_cast<std::uint32_t>(longTexts.size() - 1));
    }
    // An empty text may lie anywhere; it is kept at the start of the base.
    return Piece::Text(text.empty() ? 0 : At(text), static_cast<std::uint32_t>(text.size()));
  }
  // [text] as a Text piece, or as a Number where it is the decimal digits of a whole number.
  Piece TextPiece(std::string_view text) {
    if (!keepsPlaces)
      if (const std::optional<std::int32_t> number = DecimalNumber(text))
        return Piece::Number(*number);
    return RawText(text);
  }

  void AddText(std::string_view text, std::uint32_t first) {
    while (!text.empty()) {
      const std::uint32_t length =
          static_cast<std::uint32_t>(std::min<size_t>(text.size(), kLongestPiece));
      // Plain text right after plain text that ends where it starts is one piece.
      if (pieces.size() > first) {
        Piece& last = pieces.back();
        if (last.Kind() == PieceKind::Text && last.TextBegin() + last.TextLength() == At(text) &&
            last.TextLength() + length <= kLongestPiece) {
          last.Lengthen(length);
          text.remove_prefix(length);
          continue;
        }
      }
      pieces.push_back(Piece::Text(At(text), length));
      text.remove_prefix(length);
    }
  }
  void AddFault(FaultKind kind, std::string_view text = {},
                std::uint8_t argument = Fault::kNoArgument) {
    faults.push_back(Fault{kind, text, argument});
    pieces.push_back(Piece::Fault(static_cast<std::uint32_t>(faults.size() - 1)));
  }
  // For a store that keeps places: the pieces from index [from] on stand in [part].
  void PlaceFrom(std::uint32_t from, std::string_view part) {
    if (!keepsPlaces || pieces.size() <= from) return;
    places.resize(pieces.size(),
                  Place{At(part), At(part) + static_cast<std::uint32_t>(part.size())});
  }

  // The call of [row] with the argument text [whole] cut as the row says; false when an
  // argument's quotes fault (which is then the piece instead of the call). Its evaluated
  // arguments are left to compile.
  bool AddCall(const FunctionRow& row, std::string_view whole) {
    std::array<std::string_view, kMaxArgs> fields;
    size_t used = 0;
    for (const ArgSpec& asked : row.args) used = std::max(used, static_cast<size_t>(asked.field));
    // The fields are cut only as far as the row uses them.
    if (used > 0) SplitFields(whole, ',', std::span(fields).first(used));
    std::array<Piece, kMaxArgs> cut{};
    std::array<std::string_view, kMaxArgs> texts{};
    std::array<bool, kMaxArgs> evaluated{};
    for (size_t i = 0; i < row.args.size(); ++i) {
      const ArgSpec& asked = row.args[i];
      const std::string_view raw =
          asked.field == W ? whole : fields[static_cast<size_t>(asked.field - 1)];
      std::string_view text = raw;
      switch (asked.prep) {
        case Prep::R: break;
        case Prep::T: text = TrimSpaces(raw); break;
        case Prep::Q:
        case Prep::QE: {
          const std::optional<std::string_view> unquoted = TryUnquoted(raw);
          if (!unquoted) {
            AddFault(FaultKind::Quotation, raw, static_cast<std::uint8_t>(i));
            return false;
          }
          text = *unquoted;
          break;
        }
        case Prep::E: break;
      }
      texts[i] = text;
      evaluated[i] = asked.prep == Prep::E || asked.prep == Prep::QE;
      // An evaluated argument keeps its text as a Text until it is compiled.
      cut[i] = evaluated[i] ? RawText(text) : TextPiece(text);
    }
    const auto index = static_cast<std::uint32_t>(&row - FunctionTable().data());
    const auto count = static_cast<std::uint32_t>(row.args.size());
    const auto first = static_cast<std::uint32_t>(arguments_.size());
    arguments_.insert(arguments_.end(), cut.begin(), cut.begin() + count);
    if (keepsPlaces)
      argumentTexts.insert(argumentTexts.end(), texts.begin(), texts.begin() + count);
    for (std::uint32_t i = 0; i < count; ++i)
      if (evaluated[i]) toCompile.push_back(first + i);
    pieces.push_back(
        Piece::Call(first, index, count, static_cast<std::uint32_t>(row.routine.whole)));
    return true;
  }

  // The expression of [text] alone, its calls' evaluated arguments left to compile.
  ExpressionRef CompileOne(std::string_view text) {
    const auto first = static_cast<std::uint32_t>(pieces.size());
    const std::optional<std::string_view> unquoted = TryUnquoted(text);
    if (!unquoted) {
      AddFault(FaultKind::Quotation, text);
      PlaceFrom(first, text);
    } else {
      Scan(*unquoted, first);
    }
    const auto count = static_cast<std::uint32_t>(pieces.size() - first);
    if (keepsPlaces) return Piece::Pieces(first, count);
    if (count == 0) return Piece::Text(0, 0);
    if (count >= kManyPieces) {
      manyCounts.emplace_back(first, count);
      return Piece::Pieces(first, kManyPieces);
    }
    if (count > 1) return Piece::Pieces(first, count);
    // One piece is held in the expression itself.
    const Piece one = pieces.back();
    pieces.pop_back();
    if (one.Kind() == PieceKind::Text) return TextPiece(TextOf(one));
    return one;
  }

  ExpressionRef Compile(std::string_view text) {
    outermost = text;
    const ExpressionRef e = CompileOne(text);
    // The arguments compile in turn, each one's own arguments after it.
    nested = true;
    while (!toCompile.empty()) {
      const std::uint32_t index = toCompile.back();
      toCompile.pop_back();
      const ExpressionRef compiled = CompileOne(TextOf(arguments_[index]));
      arguments_[index] = compiled;
    }
    nested = false;
    groupsFound = false;
    groups.clear();
    if (groups.capacity() > 4096) groups.shrink_to_fit();
    return e;
  }

  // Where each "(" of the text being compiled closes, for the nested texts that are parts of
  // it, found in one pass: each ")" closes the last "(" not closed yet.
  void FindGroups() {
    groupsFound = true;
    std::vector<std::uint32_t> open;
    for (std::uint32_t q = 0; q < outermost.size(); ++q) {
      if (outermost[q] == '(') {
        open.push_back(static_cast<std::uint32_t>(groups.size()));
        groups.emplace_back(q, kNoClose);
      } else if (outermost[q] == ')' && !open.empty()) {
        groups[open.back()].second = q;
        open.pop_back();
      }
    }
  }

  // The group at the start of [text] as ParenGroup finds it, or nothing where ParenGroup
  // reports the parenthesis error. A text nested in the one being compiled looks a group that
  // starts with "(" up among the groups of that text, which are found once: the ")" that
  // closes a "(" is found by what follows it alone.
  std::optional<std::string_view> GroupOf(std::string_view text) {
    const std::string_view s = TrimSpaces(text);
    if (nested && !s.empty() && s.front() == '(') {
      if (!groupsFound) FindGroups();
      const auto at = static_cast<std::uint32_t>(s.data() - outermost.data());
      const auto found = std::lower_bound(groups.begin(), groups.end(), at,
                                          [](const std::pair<std::uint32_t, std::uint32_t>& g,
                                             std::uint32_t p) { return g.first < p; });
      const std::uint32_t close = found->second;
      if (close == kNoClose || close - at >= s.size()) return std::nullopt;
      return s.substr(0, close - at + 1);
    }
    return TryParenGroup(s);
  }

  // The scan of the evaluation over [s], from left to right.
  void Scan(std::string_view s, std::uint32_t first) {
    size_t i = 0;
    while (i < s.size()) {
      const char c = s[i];
      // Where the pieces of this step stand: the fault that ends the scan, everything after.
      const auto from = static_cast<std::uint32_t>(pieces.size());
      const auto fault = [&](FaultKind kind) {
        AddFault(kind);
        PlaceFrom(from, s.substr(i));
      };
      if (c == '%' && (i == 0 || s[i - 1] != '\\')) {
        const std::uint32_t name =
            i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : kNoName;
        pieces.push_back(Piece::Reference(name));
        PlaceFrom(from, s.substr(i, 2));
        i += 2;
      } else if (c == '@') {
        const std::string_view rest = s.substr(i);
        const std::string_view name = HeadWord(rest);
        const std::string_view after = rest.substr(name.size());
        const std::optional<std::string_view> group = GroupOf(after);
        if (!group) return fault(FaultKind::Parenthesis);
        // The group ends with its ")"; it must begin with "(".
        if (group->front() != '(') return fault(FaultKind::Syntax);
        // Blanks between the name and its group are passed over with the call.
        const size_t end = i + name.size() + after.find_first_not_of(' ') + group->size();
        const FunctionRow* row = FindFunction(name);
        if (row == nullptr) {
          // The call of an unknown function stands where the call would.
          AddFault(FaultKind::UnknownFunction, name);
          return PlaceFrom(from, s.substr(i, end - i));
        }
        if (!AddCall(*row, group->substr(1, group->size() - 2)))
          return PlaceFrom(from, s.substr(i));
        PlaceFrom(from, s.substr(i, end - i));
        i = end;
      } else {
        const size_t next = NextSpecial(s, i + 1);
        AddText(s.substr(i, next - i), first);
        PlaceFrom(from, s.substr(i, next - i));
        i = next;
      }
    }
  }

  [[noreturn]] void Raise(Interpreter& in, const Fault& fault) {
    switch (fault.kind) {
      case FaultKind::Quotation: ReportError(in, "ERROR - Quotation error");
      case FaultKind::Parenthesis:
        ReportError(in, "ERROR - Syntax error - too few/many parenthesis");
      case FaultKind::Syntax: ReportError(in, "ERROR - Syntax error");
      case FaultKind::UnknownFunction:
        ReportError(in, "ERROR - Unknown function \"" + LowerAscii(TrimSpaces(fault.text)) + "\"");
    }
    ReportError(in, "ERROR - Syntax error");
  }

  // The slot of the variable of the Reference [piece], which becomes a Variable once its slot
  // is found (a slot stays its variable's); `ERROR - Variable "{name}" not found` when none.
  [[gnu::noinline]] static int FindSlot(Interpreter& in, Piece& piece) {
    const std::uint32_t name = piece.VariableName();
    if (name != kNoName && name != ' ') {
      const int slot = VariableSlot(in, static_cast<char>(name));
      if (slot >= 0) {
        piece.FoundIn(slot);
        return slot;
      }
    }
    const char byte = static_cast<char>(name);
    const std::string_view text = name == kNoName ? std::string_view() : std::string_view(&byte, 1);
    const int slot = FindVariable(in, text);
    if (slot < 0) GetVariable(in, text);  // reports the name as not found
    return slot;
  }

  // Whether the argument [arg] of a call worked out on whole numbers may be a whole number at
  // a later evaluation.
  static bool MayBeWhole(const Piece& arg) {
    return arg.Kind() == PieceKind::Number || arg.Kind() == PieceKind::Variable ||
           arg.Kind() == PieceKind::Reference;
  }

  // The call [call] worked out on whole numbers where its arguments are whole numbers, else as
  // a Call; one whose arguments can never both be whole numbers is a Call from then on.
  void EvaluateWholeCall(Interpreter& in, Piece& call, Value& out) {
    std::int32_t number;
    if (WholeResult(in, call, number)) return out.SetNumber(number);
    EvaluateCall(in, call, out);
    const Piece* const args = ArgumentsOf(call);
    if (!MayBeWhole(args[0]) || !MayBeWhole(args[1])) call.StopTryingWholes();
  }

  // The value of one [piece] on its own.
  void EvaluatePiece(Interpreter& in, Piece& piece, Value& out) {
    switch (piece.Kind()) {
      case PieceKind::Text: return out.SetView(TextOf(piece));
      case PieceKind::Number: return out.SetNumber(piece.NumberValue());
      case PieceKind::Reference: return VariableValueAt(in, FindSlot(in, piece), out);
      case PieceKind::Variable: return VariableValueAt(in, piece.Slot(), out);
      case PieceKind::Call: return EvaluateCall(in, piece, out);
      case PieceKind::Fault: Raise(in, faults[piece.FaultIndex()]);
      case PieceKind::Pieces: return EvaluatePieces(in, piece.FirstPiece(), CountOf(piece), out);
      case PieceKind::SumCall:
      case PieceKind::DiffCall:
      case PieceKind::ProdCall:
      case PieceKind::DivCall:
      case PieceKind::EqualCall:
      case PieceKind::GreaterCall: return EvaluateWholeCall(in, piece, out);
    }
  }

  // [piece]'s text appended to [text], unless the text would grow past the longest text.
  void AppendPiece(Interpreter& in, Piece& piece, std::string& text) {
    const auto append = [&](std::string_view part) {
      CheckTextLength(in, text.size() + part.size());
      text.append(part);
    };
    switch (piece.Kind()) {
      case PieceKind::Text: return append(TextOf(piece));
      case PieceKind::Reference: return append(VariableText(in, FindSlot(in, piece)));
      case PieceKind::Variable: return append(VariableText(in, piece.Slot()));
      case PieceKind::Fault: Raise(in, faults[piece.FaultIndex()]);
      default: {
        Value result;
        EvaluatePiece(in, piece, result);
        return append(result.Text());
      }
    }
  }

  // Evaluate for a frame near the floor of the stack: GuardStack, then the expression.
  [[gnu::noinline]] void EvaluateNearFloor(Interpreter& in, ExpressionRef& e, Value& out) {
    GuardStack(in);
    EvaluatePiece(in, e, out);
  }

  [[gnu::noinline]] void EvaluatePieces(Interpreter& in, std::uint32_t first, std::uint32_t count,
                                        Value& out) {
    if (count == 0) return out.SetView({});
    if (count == 1) return EvaluatePiece(in, pieces[first], out);
    std::string& text = out.Own();
    for (std::uint32_t i = 0; i < count; ++i) AppendPiece(in, pieces[first + i], text);
  }

  // The value of the evaluated argument [arg] that is neither a Text, a Number nor a variable
  // whose slot is known: one level deeper, which asks the stack first where it goes deeper
  // still (a reference alone ends there).
  void Evaluate(Interpreter& in, Piece& arg, Value& out) override {
    if (arg.Kind() == PieceKind::Reference) return VariableValueAt(in, FindSlot(in, arg), out);
    GuardStack(in);
    EvaluatePiece(in, arg, out);
  }

  const Piece& ArgumentAt(std::uint32_t index) const { return arguments_[index]; }
  // How many pieces the Pieces piece [e] has.
  std::uint32_t CountOf(const Piece& e) const {
    if (e.CountOrMany() != kManyPieces) return e.CountOrMany();
    return std::lower_bound(manyCounts.begin(), manyCounts.end(), e.FirstPiece(),
                            [](const std::pair<std::uint32_t, std::uint32_t>& m,
                               std::uint32_t first) { return m.first < first; })
        ->second;
  }
};

CompiledExpressions::CompiledExpressions(std::string_view base)
    : store_(std::make_unique<Store>(base)),
      calls_(store_.get()),
      arguments_(calls_->Arguments()) {}
CompiledExpressions::CompiledExpressions(std::string_view base, KeepPlaces)
    : CompiledExpressions(base) {
  store_->keepsPlaces = true;
}
CompiledExpressions::~CompiledExpressions() = default;

ExpressionRef CompiledExpressions::Compile(std::string_view text) {
  const ExpressionRef e = store_->Compile(text);
  arguments_ = calls_->Arguments();
  return e;
}

void CompiledExpressions::EvaluateInFull(Interpreter& in, ExpressionRef& e, Value& out) {
  Store& store = *store_;
  if (StackNearFloor(in)) return store.EvaluateNearFloor(in, e, out);
  store.EvaluatePiece(in, e, out);
}

void CompiledExpressions::EvaluateFrom(Interpreter& in, ExpressionRef& e, std::uint32_t from,
                                       Value& out) {
  if (e.Kind() != PieceKind::Pieces) {
    if (from > 0) return out.SetView({});
    return store_->EvaluatePiece(in, e, out);
  }
  store_->EvaluatePieces(in, e.FirstPiece() + from, store_->CountOf(e) - from, out);
}

std::uint32_t CompiledExpressions::PieceCount(const ExpressionRef& e) const {
  return e.Kind() == PieceKind::Pieces ? store_->CountOf(e) : 1;
}

bool CompiledExpressions::IsVariable(const ExpressionRef& e, std::uint32_t index,
                                     char& name) const {
  if (index >= PieceCount(e)) return false;
  const Piece& piece = e.Kind() == PieceKind::Pieces ? store_->pieces[e.FirstPiece() + index] : e;
  if ((piece.Kind() != PieceKind::Reference && piece.Kind() != PieceKind::Variable) ||
      piece.VariableName() == kNoName || piece.VariableName() == ' ')
    return false;
  name = static_cast<char>(piece.VariableName());
  return true;
}

// --- the walk over the pieces ---

PieceRange CompiledExpressions::CompilePieces(std::string_view text) {
  const ExpressionRef e = Compile(text);
  return PieceRange{e.FirstPiece(), store_->CountOf(e)};
}

PieceView CompiledExpressions::PieceAt(PieceRange expression, std::uint32_t index) const {
  const Store& store = *store_;
  const std::uint32_t at = expression.first + index;
  const Piece& piece = store.pieces[at];
  PieceView view;
  if (at < store.places.size())
    view.place =
        store.Base().substr(store.places[at].begin, store.places[at].end - store.places[at].begin);
  // The name of a call, and what follows it: blanks, then its group.
  const auto name = [&view] {
    view.name = HeadWord(view.place);
    const std::string_view after = TrimSpaces(view.place.substr(view.name.size()));
    view.opens = !after.empty() && after.front() == '(';
    return after;
  };
  switch (piece.Kind()) {
    case PieceKind::Text:
    case PieceKind::Number:
    case PieceKind::Pieces:
      view.kind = PieceView::Kind::Text;
      view.place = store.TextOf(piece);
      break;
    case PieceKind::Reference:
    case PieceKind::Variable:
      view.kind = PieceView::Kind::Variable;
      view.named = piece.VariableName() != kNoName;
      view.variable = view.named ? static_cast<char>(piece.VariableName()) : '\0';
      break;
    case PieceKind::Fault: {
      view.kind = PieceView::Kind::Fault;
      const Fault& fault = store.faults[piece.FaultIndex()];
      view.fault = fault.kind;
      view.faultText = fault.text;
      if (fault.argument != Fault::kNoArgument) view.argument = fault.argument;
      // Every fault but the quotes of a whole text is met at a call.
      if (fault.kind != FaultKind::Quotation || view.argument >= 0) name();
      break;
    }
    default: {
      view.kind = PieceView::Kind::Call;
      view.row = &FunctionTable()[piece.Row()];
      view.call = CallRef{piece.FirstArgument(), piece.ArgumentCount()};
      const std::string_view group = name();
      if (group.size() >= 2) view.arguments = group.substr(1, group.size() - 2);
      break;
    }
  }
  return view;
}

ArgumentView CompiledExpressions::ArgumentAt(CallRef call, std::uint32_t index) {
  const Store& store = *store_;
  const std::uint32_t at = call.firstArgument + index;
  const Piece& arg = store.ArgumentAt(at);
  ArgumentView view;
  view.text = store.argumentTexts[at];
  // An evaluated argument of a store that keeps places is held as its pieces.
  if (arg.Kind() == PieceKind::Pieces) {
    view.evaluated = true;
    view.pieces = PieceRange{arg.FirstPiece(), store.CountOf(arg)};
  }
  return view;
}

}  // namespace zr
