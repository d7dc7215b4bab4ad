// The compiler of evaluated texts and the walk that evaluates them. The compiler reads a text
// as the evaluation scans it and records, in order, what the scan meets: the plain text, each
// reference, each call (cut into its arguments by the row of its function) and the first
// fault, after which the scan would stop. A call's evaluated arguments are compiled when they
// are first evaluated, so that a text is compiled only as deep as its evaluation goes.
#include "expressions/compiled.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>

#include "expressions/arguments.h"
#include "expressions/evaluate.h"
#include "expressions/functions.h"
#include "expressions/variables.h"
#include "interpreter/blocks.h"
#include "interpreter/errors.h"
#include "interpreter/text.h"

namespace zr {

namespace {

enum class PieceKind : std::uint32_t { Text, Variable, Call, Fault };

// What the scan meets. Text: [a] is where it starts in the base, [length] how long it is.
// Variable: [a] is the byte that names it, or kNoName for a "%" that ends the text, and
// [length] is its slot plus one once a run has found it (a slot stays its variable's). Call:
// [a] is the index of its first argument, [length] the row of its function (its index in the
// table) and, above kRowBits, how many arguments it has. Fault: [a] is the fault's index.
struct Piece {
  std::uint32_t a = 0;
  std::uint32_t length : 30 = 0;
  PieceKind kind : 2 = PieceKind::Text;
};
constexpr std::uint32_t kNoName = 256;
constexpr std::uint32_t kLongestPiece = (1u << 30) - 1;

// A fault of the text; an unknown function keeps where its name stands, and a quote at one
// end of an argument the argument and its place in the row.
struct Fault {
  FaultKind kind;
  std::uint8_t argument = kNoArgument;
  std::uint32_t at = 0;
  std::uint32_t length = 0;
  static constexpr std::uint8_t kNoArgument = UINT8_MAX;
};

// Where a piece stands in the base, for a store that keeps places.
struct Place {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

static_assert(sizeof(Piece) == 8 && sizeof(Argument) == 16, "compiled lines stay small");

// What the numeric test and the integer conversion make of [text], worked out once.
void KnowNumber(std::string_view text, Argument& arg) {
  arg.y = IsNumericText(text) ? Value::kNumeric : 0;
  arg.x = 0;
  // A conversion that fails here fails again, with its message, when the argument is
  // converted.
  if (const std::optional<std::int32_t> number = TryToInteger(text)) {
    arg.x = static_cast<std::uint32_t>(*number);
    arg.y |= Value::kConverts;
    if (text == DecimalText(*number)) arg.y |= Value::kWhole;
  }
}

// The position of the first "%" or "@" in [s] from [from] on, or the end of [s].
size_t NextSpecial(std::string_view s, size_t from) {
  while (from < s.size() && s[from] != '%' && s[from] != '@') ++from;
  return from;
}

}  // namespace

struct CompiledExpressions::Store final : ArgumentStore {
  explicit Store(std::string_view base) : ArgumentStore(base) {}

  Blocks<Piece> pieces;
  std::vector<Fault> faults;
  std::vector<std::string_view> longTexts;
  // For a store that keeps places: where each piece stands, by its index.
  bool keepsPlaces = false;
  std::vector<Place> places;

  std::uint32_t At(std::string_view part) const {
    return static_cast<std::uint32_t>(part.data() - base_.data());
  }
  std::string_view TextAt(std::uint32_t at, std::uint32_t length) const {
    return std::string_view(base_.data() + at, length);
  }
  std::string_view LongText(std::uint32_t index) const override { return longTexts[index]; }
  // [arg] takes [text] as its text.
  void SetText(Argument& arg, std::string_view text) {
    if (text.size() >= kLongText) {
      arg.at = static_cast<std::uint32_t>(longTexts.size());
      arg.length = kLongText;
      longTexts.push_back(text);
      return;
    }
    // An empty text may lie anywhere; it is kept at the start of the base.
    arg.at = text.empty() ? 0 : At(text);
    arg.length = static_cast<std::uint32_t>(text.size());
  }

  void AddText(std::string_view text, std::uint32_t first) {
    while (!text.empty()) {
      const std::uint32_t length =
          static_cast<std::uint32_t>(std::min<size_t>(text.size(), kLongestPiece));
      // Plain text right after plain text that ends where it starts is one piece.
      if (pieces.size() > first) {
        Piece& last = pieces[pieces.size() - 1];
        if (last.kind == PieceKind::Text && last.a + last.length == At(text) &&
            last.length + length <= kLongestPiece) {
          last.length += length;
          text.remove_prefix(length);
          continue;
        }
      }
      pieces.Add(Piece{At(text), length, PieceKind::Text});
      text.remove_prefix(length);
    }
  }
  void AddFault(FaultKind kind, std::string_view where = {},
                std::uint8_t argument = Fault::kNoArgument) {
    faults.push_back(Fault{kind, argument, where.empty() ? 0 : At(where),
                           static_cast<std::uint32_t>(where.size())});
    pieces.Add(Piece{static_cast<std::uint32_t>(faults.size() - 1), 0, PieceKind::Fault});
  }
  // For a store that keeps places: the pieces from index [from] on stand in [part].
  void PlaceFrom(std::uint32_t from, std::string_view part) {
    if (!keepsPlaces || pieces.size() <= from) return;
    places.resize(pieces.size(),
                  Place{At(part), At(part) + static_cast<std::uint32_t>(part.size())});
  }

  // The call of [row] with the argument text [whole] cut as the row says; false when an
  // argument's quotes fault (which is then the piece instead of the call).
  bool AddCall(const FunctionRow& row, std::string_view whole) {
    std::array<std::string_view, kMaxArgs> fields;
    // A row that takes only the whole argument text needs no fields.
    if (std::any_of(row.args.begin(), row.args.end(),
                    [](const ArgSpec& a) { return a.field != W; }))
      SplitFields(whole, ',', fields);
    std::array<Argument, kMaxArgs> cut{};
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
      Argument& arg = cut[i];
      SetText(arg, text);
      if (asked.prep == Prep::E || asked.prep == Prep::QE) {
        arg.state = ArgState::Pending;
      } else {
        arg.state = ArgState::Fixed;
        KnowNumber(text, arg);
      }
    }
    const auto index = static_cast<std::uint32_t>(&row - FunctionTable().data());
    const auto count = static_cast<std::uint32_t>(row.args.size());
    const std::uint32_t first = arguments_.AddTogether(std::span(cut).first(count));
    pieces.Add(Piece{first, index | count << kRowBits, PieceKind::Call});
    return true;
  }

  ExpressionRef Compile(std::string_view text) {
    ExpressionRef ref{pieces.size(), 0};
    const std::optional<std::string_view> unquoted = TryUnquoted(text);
    if (!unquoted) {
      AddFault(FaultKind::Quotation, text);
      PlaceFrom(ref.first, text);
    } else {
      Scan(*unquoted, ref.first);
    }
    ref.count = pieces.size() - ref.first;
    return ref;
  }

  // The scan of the evaluation over [s], from left to right.
  void Scan(std::string_view s, std::uint32_t first) {
    size_t i = 0;
    while (i < s.size()) {
      const char c = s[i];
      // Where the pieces of this step stand: the fault that ends the scan, everything after.
      const std::uint32_t from = pieces.size();
      const auto fault = [&](FaultKind kind, std::string_view where = {}) {
        AddFault(kind, where);
        PlaceFrom(from, s.substr(i));
      };
      if (c == '%' && (i == 0 || s[i - 1] != '\\')) {
        const std::uint32_t name =
            i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : kNoName;
        pieces.Add(Piece{name, 0, PieceKind::Variable});
        PlaceFrom(from, s.substr(i, 2));
        i += 2;
      } else if (c == '@') {
        const std::string_view rest = s.substr(i);
        const std::string_view name = HeadWord(rest);
        const std::string_view after = rest.substr(name.size());
        const std::optional<std::string_view> group = TryParenGroup(after);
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
        ReportError(in, "ERROR - Unknown function \"" +
                            LowerAscii(TrimSpaces(TextAt(fault.at, fault.length))) + "\"");
    }
    ReportError(in, "ERROR - Syntax error");
  }

  // The slot of the variable that a reference names by the byte [name] (kNoName for a "%"
  // that ends the text), for [known] its slot plus one once a run has found it, which is
  // then kept in it (a slot stays its variable's); `ERROR - Variable "{name}" not found`
  // when none.
  static int SlotOf(Interpreter& in, std::uint32_t name, std::uint32_t& known) {
    if (known != 0) return static_cast<int>(known - 1);
    return FindSlot(in, name, known);
  }
  [[gnu::noinline]] static int FindSlot(Interpreter& in, std::uint32_t name, std::uint32_t& known) {
    if (name != kNoName && name != ' ') {
      const int slot = VariableSlot(in, static_cast<char>(name));
      if (slot >= 0) {
        known = static_cast<std::uint32_t>(slot + 1);
        return slot;
      }
    }
    const char byte = static_cast<char>(name);
    const std::string_view text = name == kNoName ? std::string_view() : std::string_view(&byte, 1);
    const int slot = FindVariable(in, text);
    if (slot < 0) GetVariable(in, text);  // reports the name as not found
    return slot;
  }
  // The variable of a reference [piece].
  static int SlotOf(Interpreter& in, Piece& piece) {
    if (piece.length != 0) return static_cast<int>(piece.length - 1);
    std::uint32_t known = 0;
    const int slot = FindSlot(in, piece.a, known);
    piece.length = known;
    return slot;
  }
  std::string_view TextOfVariable(Interpreter& in, Piece& piece) {
    return VariableText(in, SlotOf(in, piece));
  }

  // The value of one [piece] on its own.
  void EvaluatePiece(Interpreter& in, Piece& piece, Value& out) {
    switch (piece.kind) {
      case PieceKind::Text: out.SetView(TextAt(piece.a, piece.length)); return;
      case PieceKind::Variable: return VariableValueAt(in, SlotOf(in, piece), out);
      case PieceKind::Call: EvaluateCall(in, piece, out); return;
      case PieceKind::Fault: Raise(in, faults[piece.a]);
    }
  }

  // [piece]'s text appended to [text], unless the text would grow past the longest text.
  void AppendPiece(Interpreter& in, Piece& piece, std::string& text) {
    const auto append = [&](std::string_view part) {
      CheckTextLength(in, text.size() + part.size());
      text.append(part);
    };
    switch (piece.kind) {
      case PieceKind::Text: return append(TextAt(piece.a, piece.length));
      case PieceKind::Variable: return append(TextOfVariable(in, piece));
      case PieceKind::Call: {
        Value result;
        EvaluateCall(in, piece, result);
        return append(result.Text());
      }
      case PieceKind::Fault: Raise(in, faults[piece.a]);
    }
  }

  // Evaluate for a frame near the floor of the stack: GuardStack, then the expression.
  [[gnu::noinline]] void EvaluateNearFloor(Interpreter& in, ExpressionRef e, Value& out) {
    GuardStack(in);
    if ((e.count & ExpressionRef::kOneCall) != 0)
      return EvaluateCall(in, e.first, e.count & ~ExpressionRef::kOneCall, out);
    EvaluatePieces(in, e.first, e.count, out);
  }

  [[gnu::noinline]] void EvaluatePieces(Interpreter& in, std::uint32_t first, std::uint32_t count,
                                        Value& out) {
    if (count == 0) return out.SetView({});
    if (count == 1) return EvaluatePiece(in, pieces[first], out);
    std::string& text = out.Own();
    for (std::uint32_t i = 0; i < count; ++i) AppendPiece(in, pieces[first + i], text);
  }

  // Compiles evaluated argument [arg], the first time it is evaluated.
  [[gnu::noinline]] void CompileArgument(Argument& arg) {
    const ExpressionRef e = Compile(TextOf(arg));
    const PieceKind kind = e.count == 1 ? pieces[e.first].kind : PieceKind::Fault;
    if (e.count == 0 || kind == PieceKind::Text) {
      SetText(arg, e.count == 0 ? std::string_view()
                                : TextAt(pieces[e.first].a, pieces[e.first].length));
      arg.state = ArgState::Plain;
      KnowNumber(TextOf(arg), arg);
    } else if (kind == PieceKind::Variable) {
      arg.state = ArgState::Variable;
      arg.x = pieces[e.first].a;
      arg.y = 0;
    } else {
      arg.state = ArgState::Compiled;
      arg.x = e.first;
      arg.y = e.count;
    }
  }

  // The value of evaluated argument [arg] that is neither Plain nor a variable whose slot is
  // known: one level deeper, which asks the stack first where it goes deeper still (a
  // reference alone ends there).
  void Evaluate(Interpreter& in, Argument& arg, Value& out) override {
    if (arg.state == ArgState::Pending) {
      CompileArgument(arg);
      if (arg.state == ArgState::Plain) return MakeKnown(arg, out);
    }
    if (arg.state == ArgState::Variable) return VariableValueAt(in, SlotOf(in, arg.x, arg.y), out);
    GuardStack(in);
    if (arg.y == 1) {
      // A call alone, the common case, without a further call.
      Piece& piece = pieces[arg.x];
      if (piece.kind == PieceKind::Call) return EvaluateCall(in, piece, out);
      return EvaluatePiece(in, piece, out);
    }
    EvaluatePieces(in, arg.x, arg.y, out);
  }

  Argument& ArgumentAt(std::uint32_t index) { return arguments_[index]; }

  using ArgumentStore::EvaluateCall;
  // The call [piece].
  void EvaluateCall(Interpreter& in, const Piece& piece, Value& out) {
    EvaluateCall(in, piece.a, piece.length, out);
  }
};

CompiledExpressions::CompiledExpressions(std::string_view base)
    : store_(std::make_unique<Store>(base)), calls_(store_.get()) {}
CompiledExpressions::CompiledExpressions(std::string_view base, KeepPlaces)
    : CompiledExpressions(base) {
  store_->keepsPlaces = true;
}
CompiledExpressions::~CompiledExpressions() = default;

// An expression that is one call is held in its ref.
ExpressionRef CompiledExpressions::Compile(std::string_view text) {
  const ExpressionRef e = store_->Compile(text);
  if (e.count != 1) return e;
  const Piece& piece = store_->pieces[e.first];
  if (piece.kind != PieceKind::Call) return e;
  return ExpressionRef{piece.a, piece.length | ExpressionRef::kOneCall};
}

void CompiledExpressions::EvaluateInFull(Interpreter& in, ExpressionRef e, Value& out) {
  Store& store = *store_;
  if (StackNearFloor(in)) return store.EvaluateNearFloor(in, e, out);
  if ((e.count & ExpressionRef::kOneCall) != 0)
    return store.EvaluateCall(in, e.first, e.count & ~ExpressionRef::kOneCall, out);
  store.EvaluatePieces(in, e.first, e.count, out);
}

void CompiledExpressions::EvaluateFrom(Interpreter& in, ExpressionRef e, std::uint32_t from,
                                       Value& out) {
  if ((e.count & ExpressionRef::kOneCall) != 0) {
    if (from > 0) return out.SetView({});
    return store_->EvaluateCall(in, e.first, e.count & ~ExpressionRef::kOneCall, out);
  }
  store_->EvaluatePieces(in, e.first + from, e.count - from, out);
}

std::uint32_t CompiledExpressions::WholeFormOf(ExpressionRef e) {
  if ((e.count & ExpressionRef::kOneCall) == 0) return kNoWholeForm;
  const std::uint32_t call = e.count & ~ExpressionRef::kOneCall;
  const FunctionRow& row = FunctionTable()[RowOfCall(call)];
  if (!row.routine.hasWhole) return kNoWholeForm;
  WholeForm form;
  form.routine = row.routine.whole;
  for (std::uint32_t i = 0; i < 2; ++i) {
    const Argument& arg = store_->ArgumentAt(e.first + i);
    if (arg.state == ArgState::Plain && (arg.y & Value::kWhole) != 0 &&
        (arg.y & Value::kNumeric) != 0) {
      // The digits of a whole number, which the numeric test passes.
      form.operands[i] = {static_cast<std::int32_t>(arg.x), false};
    } else if (arg.state == ArgState::Variable && arg.y != 0) {
      form.operands[i] = {static_cast<std::int32_t>(arg.y - 1), true};
    } else {
      return kNoWholeForm;
    }
  }
  wholeForms_.push_back(form);
  return static_cast<std::uint32_t>(wholeForms_.size() - 1);
}

bool CompiledExpressions::IsVariable(ExpressionRef e, std::uint32_t index, char& name) const {
  if ((e.count & ExpressionRef::kOneCall) != 0 || index >= e.count) return false;
  const Piece& piece = store_->pieces[e.first + index];
  if (piece.kind != PieceKind::Variable || piece.a == kNoName || piece.a == ' ') return false;
  name = static_cast<char>(piece.a);
  return true;
}

// --- the walk over the pieces ---

PieceRange CompiledExpressions::CompilePieces(std::string_view text) {
  const ExpressionRef e = store_->Compile(text);
  return PieceRange{e.first, e.count};
}

PieceView CompiledExpressions::PieceAt(PieceRange expression, std::uint32_t index) const {
  const Store& store = *store_;
  const std::uint32_t at = expression.first + index;
  const Piece& piece = store.pieces[at];
  PieceView view;
  if (at < store.places.size())
    view.place =
        store.TextAt(store.places[at].begin, store.places[at].end - store.places[at].begin);
  // The name of a call, and what follows it: blanks, then its group.
  const auto name = [&view] {
    view.name = HeadWord(view.place);
    const std::string_view after = TrimSpaces(view.place.substr(view.name.size()));
    view.opens = !after.empty() && after.front() == '(';
    return after;
  };
  switch (piece.kind) {
    case PieceKind::Text:
      view.kind = PieceView::Kind::Text;
      view.place = store.TextAt(piece.a, piece.length);
      break;
    case PieceKind::Variable:
      view.kind = PieceView::Kind::Variable;
      view.named = piece.a != kNoName;
      view.variable = view.named ? static_cast<char>(piece.a) : '\0';
      break;
    case PieceKind::Call: {
      view.kind = PieceView::Kind::Call;
      view.row = &FunctionTable()[RowOfCall(piece.length)];
      view.call = CallRef{piece.a, static_cast<std::uint32_t>(piece.length) >> kRowBits};
      const std::string_view group = name();
      if (group.size() >= 2) view.arguments = group.substr(1, group.size() - 2);
      break;
    }
    case PieceKind::Fault: {
      view.kind = PieceView::Kind::Fault;
      const Fault& fault = store.faults[piece.a];
      view.fault = fault.kind;
      view.faultText = store.TextAt(fault.at, fault.length);
      if (fault.argument != Fault::kNoArgument) view.argument = fault.argument;
      // Every fault but the quotes of a whole text is met at a call.
      if (fault.kind != FaultKind::Quotation || view.argument >= 0) name();
      break;
    }
  }
  return view;
}

ArgumentView CompiledExpressions::ArgumentAt(CallRef call, std::uint32_t index) {
  Store& store = *store_;
  Argument& arg = store.ArgumentAt(call.firstArgument + index);
  ArgumentView view;
  view.text = store.TextOf(arg);
  switch (arg.state) {
    case ArgState::Fixed: break;
    case ArgState::Pending: {
      // Compiled as the evaluation would compile it, kept as its pieces.
      const ExpressionRef e = store.Compile(view.text);
      arg.state = ArgState::Compiled;
      arg.x = e.first;
      arg.y = e.count;
      view.evaluated = true;
      view.pieces = PieceRange{e.first, e.count};
      break;
    }
    case ArgState::Compiled:
      view.evaluated = true;
      view.pieces = PieceRange{arg.x, arg.y};
      break;
    case ArgState::Plain:
    case ArgState::Variable: view.evaluated = true; break;
  }
  return view;
}

}  // namespace zr
