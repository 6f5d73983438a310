/*
 * Generates the manual page and a bash completion script from the shared option table, and picks
 * which generated page, if any, the parsed options ask for. Roff and RoffNames turn table text
 * into roff. OptionSection walks the table once, prefers each entry's README placement and text
 * over its --help ones, and merges joined entries into one tagged paragraph. BashCompletion adds
 * one case branch for each option that takes a value, and collects every listed option name into
 * one list.
 */
#include "app/option_pages.h"

#include "app/option_table.h"

namespace app {
namespace {

// Text for roff: Markdown's escaped bar unescaped, backslashes and minus
// signs escaped, `code` in bold, and no line that starts with a control
// character.
std::string Roff(const std::string& markdown) {
  std::string text = markdown;
  // Only the backslash is erased, and the search resumes at the kept bar. So "\| rsvg" becomes "|
  // rsvg" and is not turned into "\e|" by the escaping below.
  for (size_t at = text.find("\\|"); at != std::string::npos; at = text.find("\\|", at))
    text.erase(at, 1);
  std::string out;
  bool bold = false;
  // Each backtick toggles bold, so `-o -` becomes \fB\-o \-\fR. Newlines become spaces, which
  // keeps the whole result on one line.
  for (const char c : text) {
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else if (c == '`')
      out += (bold = !bold) ? "\\fB" : "\\fR";
    else if (c == '\n')
      out += ' ';
    else
      out += c;
  }
  // The text is a single line, so only its first character could be read as a roff request; a
  // leading \& keeps a leading . or ' printed as text.
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// "\fB\-o\fR, \fB\-\-output\fR \fIFILE\fR"
std::string RoffNames(const OptionEntry& entry) {
  std::string names = entry.shortName.empty() ? "" : "\\fB" + Roff(entry.shortName) + "\\fR, ";
  names += "\\fB" + Roff(entry.name) + "\\fR";
  return entry.valueName.empty() ? names : names + " \\fI" + Roff(entry.valueName) + "\\fR";
}

// An entry goes into the man page and the completion when either listing shows it.
bool Listed(const OptionEntry& entry) {
  return entry.helpRow != Row::kHidden || entry.markdownRow != Row::kHidden;
}

// The OPTIONS section: one tagged paragraph per row of the README's table,
// and the options only --help lists with their help text.
std::string OptionSection() {
  std::string section = ".SH OPTIONS\n";
  std::string names, text;
  // Writes the pending paragraph, if there is one: .TP, the names on the tag line, then the text
  // run through Roff.
  const auto flush = [&] {
    if (!names.empty()) section += ".TP\n" + names + "\n" + Roff(text) + "\n";
  };
  for (const OptionEntry& entry : OptionTable()) {
    if (!Listed(entry)) continue;
    // The README's placement and text win when the entry appears there. Otherwise its --help ones
    // are used, so options that only --help lists still get a paragraph.
    const bool fromReadme = entry.markdownRow != Row::kHidden;
    const Row row = fromReadme ? entry.markdownRow : entry.helpRow;
    // A joined entry only adds its names, and its own text is dropped. For example, --line-color
    // then --brightness give one paragraph tagged with both names and the colour's text. A joined
    // entry that arrives with no pending paragraph opens one of its own.
    if (row == Row::kJoinsPrevious && !names.empty()) {
      names += ", " + RoffNames(entry);
      continue;
    }
    flush();
    names = RoffNames(entry);
    text = fromReadme ? entry.markdown : entry.help;
  }
  // The loop writes a paragraph only when the next one starts, so the last paragraph is written
  // here.
  flush();
  return section;
}

// The words bash may complete after an option, as a compgen argument list;
// empty when nothing can be proposed (a number, a size, a colour).
std::string ValueWords(const OptionEntry& entry) {
  switch (entry.kind) {
    case ValueKind::kSwitch:
    case ValueKind::kOptionalSwitch:
      return "-W 'on off'";
    case ValueKind::kChoice: {
      std::string words;
      for (const Choice& choice : entry.choices) words += (words.empty() ? "" : " ") + choice.name;
      return "-W '" + words + "'";
    }
    case ValueKind::kFile:
      return "-f";
    default:
      return "";
  }
}

// "-o|--output|-y"
std::string CasePattern(const OptionEntry& entry) {
  // Aliases such as -y are matched in the case pattern, although the option list offered for words
  // starting with - holds only names and short names.
  std::string pattern = entry.name;
  for (const std::string& other : {entry.shortName, entry.alias})
    if (!other.empty()) pattern += "|" + other;
  return pattern;
}

}  // namespace

std::string ManPage() {
  return ".TH VEXMARK 1\n"
         ".SH NAME\n"
         "vexmark \\- export a 3D scene as an exact hidden\\-line vector drawing\n"
         ".SH SYNOPSIS\n"
         "\\fBvexmark\\fR [\\fISCENE\\fR] [\\fIoptions\\fR]\n"
         ".br\n"
         "\\fBvexmark info\\fR \\fISCENE\\fR\n"
         ".br\n"
         "\\fBvexmark farm\\fR \\fISCENE\\fR [\\fIoptions\\fR] \\fB\\-\\-tasks\\fR \\fIN\\fR\n"
         ".SH DESCRIPTION\n"
         "Exports the scene (the bundled example when none is given) as a hidden\\-line "
         "drawing, one file per frame, as Illustrator\\-5 flavoured EPS, standalone EPS, "
         "SVG, PDF or PNG. Options not given keep what the scene stored from its last "
         "export, else the defaults. \\fBfarm\\fR submits the frame range to Slurm as a job "
         "array of N tasks, each writing its share (\\fB\\-\\-shard\\fR \\fIK/N\\fR); the "
         "outputs, the saved scene and the logs must be on storage that every node shares.\n" +
         OptionSection() +
         ".SH EXIT STATUS\n"
         "0 when every drawing was written; not 0 otherwise, with a line that says why.\n";
}

std::string BashCompletion() {
  std::string options, cases;
  for (const OptionEntry& entry : OptionTable()) {
    // This is the same test as Listed: an option that neither listing shows is neither offered nor
    // completed.
    if (entry.helpRow == Row::kHidden && entry.markdownRow == Row::kHidden) continue;
    options += (options.empty() ? "" : " ") + entry.name;
    if (!entry.shortName.empty()) options += " " + entry.shortName;
    // An option without a value needs no branch, so the word after it is completed as any other
    // word.
    if (entry.kind == ValueKind::kNone) continue;
    const std::string words = ValueWords(entry);
    // An optional switch may be followed by the next option instead.
    const std::string guard = entry.kind == ValueKind::kOptionalSwitch ? "[[ $cur == -* ]] || " : "";
    // Each branch ends completion with return. When words is empty the reply stays empty, so
    // nothing, not even a file name, is proposed after --dpi. With the guard, a word starting with
    // - makes the [[ ]] succeed, which skips the braces and falls through to option completion.
    cases += "    " + CasePattern(entry) + ") " + guard + "{ " +
             (words.empty() ? "" : "COMPREPLY=($(compgen " + words + " -- \"$cur\")); ") +
             "return; } ;;\n";
  }
  // In the generated function, prev selects a value branch. Otherwise a word starting with - gets
  // the option list, and any other word gets file names; the first word also gets the subcommands
  // info and farm.
  return "# bash completion for vexmark, made from its table of options\n"
         "_vexmark() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  COMPREPLY=()\n"
         "  case $prev in\n" +
         cases +
         "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    COMPREPLY=($(compgen -W '" +
         options +
         "' -- \"$cur\"))\n"
         "  else\n"
         "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "    [[ $COMP_CWORD == 1 ]] && COMPREPLY+=($(compgen -W 'info farm' -- \"$cur\"))\n"
         "  fi\n"
         "}\n"
         "complete -o filenames -F _vexmark vexmark\n";
}

// The first flag that is set wins, in the order README table, man page, completion. The result is
// empty when none of the three is set.
std::string RequestedOptionPage(const Options& options) {
  if (options.markdownOptions) return MarkdownOptionTable();
  if (options.manPage) return ManPage();
  if (options.bashCompletion) return BashCompletion();
  return "";
}

}  // namespace app
