/*
 * Parses the command line into Options in three passes that run in order. SplitArguments turns
 * each "--name=value" into two arguments and marks where "--" ended the options. ArgumentReader
 * walks that list and stores values through the option table's member pointers. OptionsAgree then
 * checks rules that span several options and reports only the first one broken. The output-name
 * helpers are shared by OutputsDistinct and SuffixNotices, so both see the names the export
 * writes.
 */
#include "app/options.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "app/option_table.h"
#include "app/option_values.h"
#include "app/output_clash.h"
#include "host/runtime.h"

namespace app {
namespace {

// The arguments with each "--name=value" split in two; every argument from
// `firstPlain` on came after "--" and is a scene file.
struct Arguments {
  std::vector<std::string> args;
  // SIZE_MAX means no "--" was seen, so every `i < firstPlain` test holds.
  size_t firstPlain = SIZE_MAX;
};

// "--name=value" is the same as "--name value"; after "--" every argument
// is a scene file, even one whose name starts with '-'.
bool SplitArguments(int argc, char** argv, Arguments& a, std::string& error) {
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    const size_t equals = arg.find('=');
    // Only the first "--" marks the boundary. A later one is kept as a plain argument.
    if (a.firstPlain == SIZE_MAX && arg == "--") {
      a.firstPlain = a.args.size();
    } else if (a.firstPlain == SIZE_MAX && arg.rfind("--", 0) == 0 && equals != std::string::npos) {
      const std::string name = arg.substr(0, equals);
      const std::string value = arg.substr(equals + 1);
      const OptionEntry* entry = FindOption(name);
      // A flag written as "--flag=x" must fail here, because after the split the reader would
      // store the flag and then take "x" as the scene.
      if (entry != nullptr && entry->kind == ValueKind::kNone) {
        error = name + " takes no value";
        return false;
      }
      bool on = false;
      // An optional switch's value is checked here because the reader consumes the next argument
      // only when it parses as a switch. An unparsed "=maybe" would otherwise turn into a scene
      // name.
      if (entry != nullptr && entry->kind == ValueKind::kOptionalSwitch &&
          !ParseSwitch(value, on)) {
        error = name + ": '" + value + "' is not " + entry->notValid;
        return false;
      }
      a.args.push_back(name);
      a.args.push_back(value);
    } else {
      a.args.push_back(arg);
    }
  }
  return true;
}

// Stores `value` only when the field's member type can be assigned it. A monostate field, or a
// kind that does not match, compiles to no store at all rather than to an error.
template <class Value>
void Store(const Field& field, Options& o, const Value& value) {
  std::visit(
      [&](auto member) {
        if constexpr (!std::is_same_v<decltype(member), std::monostate>) {
          using Target = std::remove_reference_t<decltype(o.*member)>;
          if constexpr (std::is_assignable_v<Target&, Value>) o.*member = value;
        }
      },
      field);
}

// A value of one of the kinds with a range: stored, or `want` says what it
// is not.
bool ReadNumber(const OptionEntry& entry, const std::string& value, Options& o, std::string& want) {
  // Both bounds are inclusive. If an entry's range were 1 to 64, "0" would give outOfRange and
  // "abc" would give notValid.
  if (entry.kind == ValueKind::kWholeNumber) {
    int32_t n = 0;
    if (!ParseInt(value, n))
      want = entry.notValid;
    else if (n < entry.least || n > entry.most)
      want = entry.outOfRange;
    else
      Store(entry.field, o, std::optional<int32_t>(n));
    return want.empty();
  }
  // Number kinds compare the parsed double against the same least/most bounds and store it as
  // optional<double>.
  double x = 0;
  if (!ParseReal(value, x))
    want = entry.notValid;
  else if (x < entry.least || x > entry.most)
    want = entry.outOfRange;
  else
    Store(entry.field, o, std::optional<double>(x));
  return want.empty();
}

// One of the choices by name, or (where the option has a range) by value.
bool ReadChoice(const OptionEntry& entry, const std::string& value, Options& o, std::string& want) {
  for (const Choice& choice : entry.choices) {
    if (value != choice.name) continue;
    // A text field stores the choice's name; any other field stores its numeric value.
    if (std::holds_alternative<std::optional<std::string> Options::*>(entry.field))
      Store(entry.field, o, std::optional<std::string>(choice.name));
    else
      Store(entry.field, o, std::optional<int32_t>(choice.value));
    return true;
  }
  int32_t n = 0;
  // The numeric fallback applies only when most > least. For preset, "10013" is taken in place of
  // its named size; an entry with equal bounds accepts names only.
  if (entry.most > entry.least && ParseInt(value, n) && n >= entry.least && n <= entry.most) {
    Store(entry.field, o, std::optional<int32_t>(n));
    return true;
  }
  want = entry.notValid;
  return false;
}

// The value of an option that takes one: stored, or `want` says what it is
// not.
bool ReadValue(const OptionEntry& entry, const std::string& value, Options& o, std::string& want) {
  switch (entry.kind) {
    case ValueKind::kSwitch: {
      bool on = false;
      if (!ParseSwitch(value, on)) {
        want = entry.notValid;
        return false;
      }
      Store(entry.field, o, std::optional<bool>(on));
      return true;
    }
    case ValueKind::kWholeNumber:
    case ValueKind::kNumber:
      return ReadNumber(entry, value, o, want);
    case ValueKind::kChoice:
      return ReadChoice(entry, value, o, want);
    default:
      // Entries with neither a kind above nor a parser store the text unchecked.
      if (entry.parse != nullptr) return entry.parse(value, o, want);
      Store(entry.field, o, std::optional<std::string>(value));
      return true;
  }
}

// Walks the arguments and fills the options.
class ArgumentReader {
 public:
  ArgumentReader(const Arguments& a, Options& o, std::string& error)
      : args_(a.args), firstPlain_(a.firstPlain), o_(o), error_(error) {}

  bool ReadAll() {
    // A command word counts only as the first argument. Elsewhere it is a scene name, and a second
    // scene name is an error.
    if (!args_.empty() && (args_[0] == "info" || args_[0] == "studio" || args_[0] == "farm")) {
      o_.command = args_[0];
      ++i_;
    }
    for (; i_ < args_.size(); ++i_) {
      const std::string& arg = args_[i_];
      // After "--" nothing is looked up, so "-x" becomes the scene.
      const OptionEntry* entry = i_ < firstPlain_ ? FindOption(arg) : nullptr;
      if (entry != nullptr) {
        if (!ReadOption(*entry, arg)) return false;
      } else if (i_ < firstPlain_ && !arg.empty() && arg[0] == '-') {
        error_ = "unknown option '" + arg + "' (try --help)";
        return false;
      } else if (!o_.scene.empty()) {
        error_ = "more than one scene given: '" + o_.scene + "' and '" + arg + "'";
        return false;
      } else {
        o_.scene = arg;
      }
    }
    return true;
  }

 private:
  // The option at the reader's place and its value, if it takes one.
  bool ReadOption(const OptionEntry& entry, const std::string& arg) {
    if (entry.kind == ValueKind::kNone) {
      // Storing true again for a repeated flag changes nothing.
      Store(entry.field, o_, true);
      return true;
    }
    if (entry.kind == ValueKind::kOptionalSwitch) {
      // A flag, or followed by on or off.
      bool on = true;
      // The next argument is consumed only if it reads as a switch: "--plotter 0" takes the 0,
      // while "--plotter scene.vxm" leaves the scene alone. Nothing after "--" is ever consumed.
      if (i_ + 1 < args_.size() && i_ + 1 < firstPlain_ && ParseSwitch(args_[i_ + 1], on)) ++i_;
      Store(entry.field, o_, std::optional<bool>(on));
      return true;
    }
    if (i_ + 1 >= args_.size()) {
      error_ = arg + " needs a value";
      return false;
    }
    // Pre-incrementing consumes the value so that the loop skips it. A value may start with '-',
    // as a negative number does.
    const std::string& value = args_[++i_];
    std::string want;
    if (ReadValue(entry, value, o_, want)) return true;
    error_ = arg + ": '" + value + "' is not " + want;
    return false;
  }

  const std::vector<std::string>& args_;
  const size_t firstPlain_;
  Options& o_;
  std::string& error_;
  // Shared by ReadAll and ReadOption: ReadOption moves it past each value it consumes.
  size_t i_ = 0;
};

// The thread count that the environment sets, when --threads does not:
// a value the program cannot use is a mistake to report, not to ignore.
bool ThreadsVariableUsable(std::string& error) {
  const char* value = std::getenv(host::kThreadsVariable);
  // An unset or empty variable leaves the host's default.
  if (value == nullptr || *value == '\0') return true;
  int32_t count = 0;
  if (ParseInt(value, count) && count >= 1 && count <= host::kMaxThreads) return true;
  error = std::string(host::kThreadsVariable) + ": '" + value +
          "' is not a whole number from 1 to " + std::to_string(host::kMaxThreads);
  return false;
}

bool FrameRangeInOrder(const Options& o, std::string& error) {
  // Checked only when both are given. Equal frames are allowed and give one frame.
  if (!o.fromFrame || !o.toFrame || *o.fromFrame <= *o.toFrame) return true;
  error = "--from " + std::to_string(*o.fromFrame) + " is after --to " +
          std::to_string(*o.toFrame) + ": the frame range starts after it ends";
  return false;
}

bool MarginFitsSheet(const Options& o, std::string& error) {
  // A width of 0 means no sheet. The margin fails once twice its value reaches the shorter side:
  // on A4 (210 mm), 105 fails and 104.9 passes.
  if (!o.paper || !o.margin || (*o.paper)[0] <= 0 ||
      2 * *o.margin < std::min((*o.paper)[0], (*o.paper)[1]))
    return true;
  std::ostringstream sheet;
  // ostringstream prints 215.9 as "215.9", where to_string would give "215.900000".
  sheet << (*o.paper)[0] << " x " << (*o.paper)[1];
  std::ostringstream margin;
  margin << *o.margin;
  error = "--margin: '" + margin.str() + "' mm leaves no room on a " + sheet.str() + " mm sheet";
  return false;
}

// Each file once, already here for the names the command line gives:
// two -o, or -o and --save-scene, naming one file would write it twice.
bool OutputsDistinct(const Options& o, std::string& error) {
  std::vector<PlannedFile> files;
  // Names pass through OutputNames and DrawingPath, so "a.txt" and "a.ai" both become a.ai and
  // clash. --save-scene's name is compared as given.
  for (const std::string& name : OutputNames(o)) files.push_back({DrawingPath(name)});
  if (o.saveScene) files.push_back({*o.saveScene});
  const std::string shared = SharedOutput(files, 0);
  if (shared.empty()) return true;
  error = SharedOutputError(shared);
  return false;
}

// The farm's options belong to `farm`, which needs --tasks and splits the
// frames among its tasks itself.
bool FarmOptionsAgree(const Options& o, std::string& error) {
  // This loop runs for every command; the checks below apply only to farm.
  const bool farm = o.command == "farm";
  const std::pair<bool, const char*> farmOnly[] = {{o.tasks.has_value(), "--tasks"},
                                                   {o.partition.has_value(), "--partition"},
                                                   {o.timeLimit.has_value(), "--time"},
                                                   {o.wait, "--wait"},
                                                   {o.resume, "--resume"}};
  for (const auto& [given, name] : farmOnly)
    if (given && !farm) {
      error = std::string(name) + " is an option of farm: vexmark farm SCENE --tasks N ...";
      return false;
    }
  // --help skips farm's requirements, so "farm --help" prints usage without a scene or --tasks.
  if (!farm || o.help) return true;
  if (o.shard || o.frameList) {
    error = std::string(o.shard ? "--shard" : "--frame-list") +
            " is not for farm: the farm gives each task its share itself";
    return false;
  }
  if (o.saveScene) {
    error = "--save-scene is not for farm: the farm saves the scene beside the output itself";
    return false;
  }
  if (o.scene.empty()) {
    error = "farm needs a scene file";
    return false;
  }
  // "-" would send the drawing to standard output, which a farm's tasks cannot use.
  if (std::find(o.outputs.begin(), o.outputs.end(), "-") != o.outputs.end()) {
    error = "-o -: a farm writes files; name one with -o FILE";
    return false;
  }
  if (!o.tasks) {
    error = "farm needs --tasks N: how many array tasks share the frames";
    return false;
  }
  return true;
}

// What the options ask for together, once each is read.
bool OptionsAgree(const Options& o, std::string& error) {
  if (!FrameRangeInOrder(o, error)) return false;
  // The environment's thread count is checked only for a plain export without --threads, --help or
  // --version.
  if (!o.threads && !o.help && !o.version && o.command.empty() && !ThreadsVariableUsable(error))
    return false;
  // Each check returns at its first failure, so `error` holds one message and later checks do not
  // run.
  if (!MarginFitsSheet(o, error) || !OutputsDistinct(o, error)) return false;
  if (!FarmOptionsAgree(o, error)) return false;
  if (o.command == "info" && o.scene.empty() && !o.help) {
    error = "info needs a scene file";
    return false;
  }
  return true;
}

}  // namespace

std::string DrawingSuffix(const std::string& chosen) {
  std::string suffix = std::filesystem::path(chosen).extension().string();
  for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The suffix is compared lower-cased: "X.PDF" gives ".pdf", while no suffix or an unknown one
  // gives ".ai".
  for (const char* known : {".eps", ".svg", ".pdf", ".png"})
    if (suffix == known) return suffix;
  return ".ai";
}

std::string DrawingPath(const std::string& chosen) {
  // For example, "out/x.txt" becomes "out/x.ai" and "x.PNG" becomes "x.png".
  return std::filesystem::path(chosen).replace_extension(DrawingSuffix(chosen)).string();
}

std::vector<std::string> SuffixNotices(const Options& options) {
  std::vector<std::string> notices;
  for (const std::string& name : OutputNames(options)) {
    const std::string suffix = std::filesystem::path(name).extension().string();
    // Skipped are names without a suffix, with a known drawing suffix in any case, or with exactly
    // ".ai".
    if (suffix.empty() || DrawingSuffix(name) != ".ai" || suffix == ".ai") continue;
    notices.push_back("-o " + name + ": " + suffix + " is not a drawing format; the drawing goes to " +
                      DrawingPath(name));
  }
  return notices;
}

std::vector<std::string> OutputNames(const Options& o) {
  std::vector<std::string> names;
  // With --format svg, the single name "a.pdf" becomes a.svg. The pair {"a.pdf", "b"} gives a.pdf
  // and b.svg, since only names without a drawing suffix take the format.
  for (const std::string& name : o.outputs) {
    std::string own = std::filesystem::path(name).extension().string();
    for (char& c : own) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // `own` is lower-cased and DrawingSuffix returns lower case, so this holds for any of the five
    // drawing suffixes.
    const bool hasDrawingSuffix = own == ".ai" || own == DrawingSuffix(name);
    if (o.format && (o.outputs.size() == 1 || !hasDrawingSuffix))
      names.push_back(std::filesystem::path(name).replace_extension("." + *o.format).string());
    else
      names.push_back(name);
  }
  return names;
}

// The option rows come from the option table, so --help lists whatever that table holds.
std::string UsageText() {
  return "usage: vexmark [SCENE] [options]\n"
         "       vexmark info SCENE\n"
         "       vexmark studio [SCENE] [options] [--port N] [--open]\n"
         "       vexmark farm SCENE [options] --tasks N [--partition P] [--time LIMIT]\n"
         "                    [--wait] [--resume]\n"
         "\n"
         "Exports the scene (the bundled example when none is given) as a hidden-line\n"
         "drawing, one file per frame. Options not given keep what the scene stored\n"
         "from its last export, else the defaults. The studio serves a local page to\n"
         "aim, tune and preview the drawing live, and prints its address. The farm\n"
         "submits the frame range to Slurm as a job array of N tasks and prints the\n"
         "job's id; the output files, the saved scene (.vxm beside the output) and\n"
         "the tasks' logs must be on storage that every node shares.\n"
         "\n" +
         HelpOptionRows();
}

// On failure `o` may already hold the values read before the problem.
bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  Arguments arguments;
  if (!SplitArguments(argc, argv, arguments, error)) return false;
  if (!ArgumentReader(arguments, o, error).ReadAll()) return false;
  return OptionsAgree(o, error);
}

}  // namespace app
