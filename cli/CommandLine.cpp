/*
 * Describes the commands to CLI11, parses the arguments into one Request and runs the command they
 * name. The options are bound by reference to the Request's fields, so parsing fills them in
 * directly. Then usageProblem looks for words that do not fit, takeRequest checks the values and
 * combinations CLI11 was not told about, and runRequest passes the result on. Help and version
 * requests leave the parse as exceptions and are answered at once. A problem found on the way ends
 * in reportUsageError, before any command has run.
 */
#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <map>
#include <optional>
#include <vector>

#include "base/EscapedText.h"
#include "cli/BuildVersion.h"
#include "cli/CommandLineProblems.h"
#include "cli/CommandOutput.h"
#include "cli/Commands.h"

namespace qv {
namespace {

// What the command line asked for, filled in by the parser.
struct Request {
  // Two commands can share this field because exactly one command is accepted per run.
  LoanArguments loan;  // payment's or schedule's
  // Kept apart from loan.payment, which is optional: takeRequest copies it there only when
  // --payment was given, so that no payment and a payment text stay different things.
  std::string payment;
  ScheduleFormat scheduleFormat = ScheduleFormat::Text;
  BatchOptions batch;
  // Held as text so that lineOffsetOf decides what counts as a number and the message can quote
  // what was typed.
  std::string lineOffset;
  // This flag and the next are turned into the single batch.lines by takeBatchLines, which refuses
  // the two together.
  bool numberLines = false;
  bool numbered = false;
};

// --format, bound to its enumeration by the names of `formats` alone (CLI11's
// transformer by itself would take the enumeration's numbers too); a
// repeated option, as every option here, counts as the last one given.
template <typename Format, std::size_t N>
void addFormatOption(CLI::App& command, Format& format, const FormatNames<Format, N>& names,
                     const std::string& description) {
  std::map<std::string, Format> formats;
  for (const auto& [name, value] : names) formats.emplace(name, value);
  // CLI11 runs the transform added last first: IsMember checks the text against the names, then
  // CheckedTransformer turns the name into its value. So --format 1 fails at the first step,
  // although the transformer would have taken 1. The empty descriptions keep CLI11's own list of
  // names and values out of the help.
  command.add_option("--format", format, description)
      ->transform(CLI::CheckedTransformer(formats).description(""))
      ->transform(CLI::IsMember(formats).description(""))
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->type_name("FORMAT");
}

// Unknown options and surplus arguments are kept for a message of our own.
// The program's help lists the commands under their group's name, which is
// not one of the formatter's labels.
CLI::App* addCommand(CLI::App& program, const char* name, const char* description) {
  CLI::App* command = program.add_subcommand(name, description);
  // With extras allowed, the parse succeeds even when words are left over. Whoever parses must
  // therefore ask usageProblem afterwards, or a mistyped option would be ignored without a word.
  command->allow_extras();
  command->group("Commands");
  return command;
}

// The three are bound as strings, so CLI11 does not judge whether they are numbers. Leaving one
// out makes the parse throw RequiredError, and the empty type name keeps a type label out of the
// help.
void addLoanPositionals(CLI::App& command, LoanArguments& loan) {
  command.add_option("AMOUNT", loan.amount, "the amount of the loan in dollars")
      ->required()
      ->type_name("");
  command.add_option("RATE", loan.rate, "the yearly interest rate in percent")
      ->required()
      ->type_name("");
  command.add_option("MONTHS", loan.months, "the number of monthly payments")
      ->required()
      ->type_name("");
}

CLI::App* addPaymentCommand(CLI::App& program, Request& request) {
  CLI::App* payment =
      addCommand(program, "payment", "Print the monthly payment as the payment screen shows it.");
  addLoanPositionals(*payment, request.loan);
  payment->footer(
      "Examples:\n"
      "  quorvandelite payment 10000 10 12      prints 879.16\n"
      "  quorvandelite payment 100000 6 360     prints 599.5599999999999\n"
      "  quorvandelite payment 1000 5 -12       prints -81.44\n");
  return payment;
}

CLI::App* addScheduleCommand(CLI::App& program, Request& request) {
  CLI::App* schedule = addCommand(program, "schedule",
                                  "Print the schedule and the totals as the screens show them.");
  addLoanPositionals(*schedule, request.loan);
  // When the option is repeated the last value wins, where CLI11 would by default refuse a second
  // one for a single value.
  schedule->add_option("--payment", request.payment, "replace the payment (the menu's choice 2)")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->type_name("NUMBER");
  addFormatOption(*schedule, request.scheduleFormat, ScheduleFormatNames,
                  formatList(ScheduleFormatNames) + "; text when none is given");
  schedule->footer(
      "Examples:\n"
      "  quorvandelite schedule 10000 10 12\n"
      "  quorvandelite schedule 1000 12 12 --payment 100 --format csv > loan.csv\n"
      "  quorvandelite schedule 100000 6 360 --format json\n");
  return schedule;
}

// The ways to share a batch out that the help, README and the manual show,
// each run word for word by the tests on odd inputs.
constexpr std::string_view ShardingRecipes =
    "# one machine: a piece per core\n"
    "quorvandelite batch --number-lines loans.csv > numbered.txt\n"
    "rm -f piece.* && split -n l/$(nproc) -d -a 4 numbered.txt piece.\n"
    "parallel 'quorvandelite batch --numbered {} > {}.out' ::: piece.????\n"
    "cat piece.????.out > totals.csv\n"
    "# one machine, from a pipe\n"
    "quorvandelite batch --number-lines loans.csv |\n"
    "  parallel --pipe --keep-order quorvandelite batch --numbered > totals.csv\n"
    "# many machines, each with quorvandelite installed\n"
    "quorvandelite batch --number-lines loans.csv |\n"
    "  parallel --pipe --keep-order --sshlogin 8/host1,8/host2 \\\n"
    "    quorvandelite batch --numbered > totals.csv\n"
    "# a cluster's streaming runner: the job's input, each task's command\n"
    "quorvandelite batch --number-lines loans.csv > numbered.txt\n"
    "quorvandelite batch --numbered\n";

// `text`'s lines, each two blanks in.
std::string indented(std::string_view text) {
  // Every line of the text must end with a newline, the last one too. Without it find gives npos,
  // adding 1 wraps round to 0, and the loop would start again from the beginning without end. The
  // recipes keep to this.
  std::string lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start) + 1;
    (lines += "  ") += text.substr(start, end - start);
    start = end;
  }
  return lines;
}

CLI::App* addBatchCommand(CLI::App& program, Request& request) {
  CLI::App* batch = addCommand(program, "batch",
                               "Work out many loans, one a line: amount,rate,months[,payment].");
  // Not required: when it is left out, the "-" that BatchOptions starts with stays and means
  // standard input.
  batch->add_option("FILE", request.batch.file, "the loans; - or none for standard input")
      ->type_name("");
  batch->add_flag("--schedule", request.batch.schedule,
                  "the rows of each loan: in CSV a record a month,\n"
                  "in JSONL each loan's object with its rows");
  addFormatOption(*batch, request.batch.format, BatchFormatNames,
                  formatList(BatchFormatNames) + "; csv when none is given");
  batch
      ->add_option("--line-offset", request.lineOffset,
                   "the input starts after line N of a larger file,\n"
                   "cut after its header: lines count from N+1, and\n"
                   "no header is read or written")
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->type_name("N");
  batch->add_flag("--number-lines", request.numberLines,
                  "write not the figures but the loans' lines, each\n"
                  "after its number, to be cut anywhere for --numbered");
  batch->add_flag("--numbered", request.numbered,
                  "the input is --number-lines' output or a piece of\n"
                  "it: each line keeps its number");
  // The recipes are joined on at run time by indented, so the constant stays free of the help's
  // margin and can be copied as it is.
  batch->footer(
      "Input: one loan a line, amount,rate,months[,payment], as a spreadsheet or a\n"
      "CSV library writes it (quoted fields, an empty payment for none). A first line\n"
      "of those words (a header), blank lines and lines starting with # are skipped.\n"
      "A field holds at most 255 characters, blanks included, and a line 4096. The\n"
      "rate is in percent: a cell shown as 10.5% exports as 0.105, which is 0.105%.\n"
      "Examples:\n"
      "  quorvandelite batch loans.csv > totals.csv\n"
      "  quorvandelite batch --schedule --format jsonl < loans.csv\n"
      "Sharding: each recipe writes a single run's bytes, whatever the input, and one\n"
      "of its commands ends with a status other than 0 when a line failed; for the\n"
      "schedule or JSON Lines give --schedule or --format jsonl to the --numbered runs.\n" +
      indented(ShardingRecipes));
  return batch;
}

// The program's options and help, and its three commands.
void describeProgram(CLI::App& program, Request& request) {
  program.set_help_flag("-h,--help", "print this help and exit");
  program.set_version_flag("--version", std::string(ProgramName) + " " + std::string(BuildVersion),
                           "print the version and exit");
  program.get_formatter()->column_width(26);
  // The usage line shows what is required; the lists need not say it again.
  program.get_formatter()->label("REQUIRED", "");
  // These labels replace the formatter's own words in the help and have no effect on parsing.
  program.get_formatter()->label("SUBCOMMAND", "COMMAND");
  program.get_formatter()->label("Positionals", "Arguments");
  program.footer(
      "Examples:\n"
      "  quorvandelite payment 10000 10 12                 prints 879.16\n"
      "  quorvandelite schedule 1000 12 12 --payment 100   the schedule and the totals\n"
      "  quorvandelite schedule 100000 6 360 --format csv > schedule.csv\n"
      "  quorvandelite batch loans.csv > totals.csv        one CSV record per loan\n"
      "\n"
      "Numbers are read as the calculator's prompts read them (1E4, &H2710, -12),\n"
      "but nothing other than blanks may follow a number.\n"
      "Exit status: 0 when every figure was written; 1 when the calculator refused\n"
      "or stopped (in a batch: any line), or input or output failed; 2 for a usage\n"
      "error. Run 'quorvandelite COMMAND --help' for a command's examples.\n");
  // Exactly one command must be named. A line without one makes the parse throw, and usageProblem
  // then finds no parsed command and words the message from the first argument.
  program.require_subcommand(1);
  addPaymentCommand(program, request);
  addScheduleCommand(program, request);
  addBatchCommand(program, request);
}

// A whole decimal number from 0 to MaxLineOffset, or nothing.
std::optional<std::int64_t> lineOffsetOf(std::string_view text) {
  // The digits are checked first because from_chars would take a leading minus: -5 would come out
  // as a value below 0. The check also turns away +5, blanks and an empty text, while 007 passes
  // and gives 7.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return {};
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Two limits apply here: digits too many for 64 bits set the error, and a value that fits may
  // still be above MaxLineOffset. 9007199254740991 is accepted, 9007199254740992 is not.
  if (error != std::errc{} || end != text.data() + text.size() || value > MaxLineOffset) return {};
  return value;
}

// --number-lines and --numbered, and what they cannot go with.
std::string takeBatchLines(const CLI::App& command, Request& request) {
  // Call this for batch alone, since CLI11's count throws when the command has no option of that
  // name. Returns an empty string when the flags agree, and batch.lines stays Plain when neither
  // was given.
  if (request.numberLines && request.numbered)
    return "--number-lines and --numbered cannot go together (the one writes what the other reads)";
  if (request.numberLines) {
    // The options are counted, not compared with their defaults, so --format csv is refused too
    // although csv is the default.
    for (const char* figures : {"--schedule", "--format"})
      if (command.count(figures) > 0)
        return std::string("--number-lines writes no figures, so it takes no ") + figures;
    request.batch.lines = BatchLines::NumberLines;
  }
  if (request.numbered) {
    if (command.count("--line-offset") > 0)
      return "--numbered takes no --line-offset: each numbered line says its number";
    request.batch.lines = BatchLines::Numbered;
  }
  return {};
}

// What the command asks for, once its words are known to be right; or what
// is wrong with an option's value.
std::string takeRequest(const CLI::App& command, Request& request) {
  // The name is tested before the count because payment has no --payment option, and asking CLI11
  // for it would throw.
  if (command.get_name() == "schedule" && command.count("--payment") > 0)
    request.loan.payment = request.payment;
  if (command.get_name() != "batch") return {};
  if (std::string problem = takeBatchLines(command, request); !problem.empty()) return problem;
  // Without the option the offset stays 0, which is also what --line-offset 0 gives.
  if (command.count("--line-offset") == 0) return {};
  const std::optional<std::int64_t> offset = lineOffsetOf(request.lineOffset);
  if (!offset)
    return "--line-offset must be a whole number from 0 to " + std::to_string(MaxLineOffset) +
           ", not " + quotedText(request.lineOffset);
  request.batch.lineOffset = *offset;
  return {};
}

// Expects a Request that takeRequest has completed. Any name other than the first two is taken for
// batch, so a new command needs its own test before the last line.
ExitStatus runRequest(const CLI::App& command, const Request& request,
                      const CommandStreams& streams) {
  if (command.get_name() == "payment") return runPaymentCommand(request.loan, streams);
  if (command.get_name() == "schedule")
    return runScheduleCommand(request.loan, request.scheduleFormat, streams);
  return runBatchCommand(request.batch, streams);
}

// Help and version text go through the same buffer and finishOutput as a command's output, so a
// full disk or closed output gives status 1 here as well.
ExitStatus writeHelp(const CommandStreams& streams, const std::string& help) {
  OutputBuffer out(streams.output);
  out.append(help);
  return finishOutput(out, streams, ExitStatus::Written);
}

}  // namespace

int runCommandLine(int argc, const char* const* argv, const CommandStreams& streams) {
  CLI::App program{
      "The loan calculator's figures from the command line: the payment rounded up to\n"
      "the cent, the schedule in whole cents and the totals, exactly as its screens\n"
      "show them. With no arguments it runs the full-screen calculator.",
      std::string(ProgramName)};
  // Must outlive the parse: describeProgram gives CLI11 references to its fields.
  Request request;
  describeProgram(program, request);

  // Leaves out the program's name, so argc must be at least 1. The words are kept in the order
  // typed, because the messages are worked out from them later.
  const std::vector<std::string> words(argv + 1, argv + argc);
  std::string problem;
  try {
    // This overload of parse takes its arguments from the back of the vector: for payment 1000 5
    // 12 it is given 12, 5, 1000, payment.
    std::vector<std::string> backwards(words.rbegin(), words.rend());  // as CLI11 takes them
    program.parse(backwards);
  } catch (const CLI::CallForHelp&) {
    // The program's help shows every command with its options and examples.
    const bool ofProgram = parsedCommand(program) == nullptr;
    // Both help and version exceptions derive from ParseError in CLI11, so their handlers have to
    // stand before the one for ParseError, or --help would be reported as a usage error. For a
    // named command, program.help() passes the request on to that command's own help.
    return static_cast<int>(
        writeHelp(streams, ofProgram ? program.help("", CLI::AppFormatMode::All) : program.help()));
  } catch (const CLI::CallForVersion& version) {
    return static_cast<int>(writeHelp(streams, std::string(version.what()) + "\n"));
  } catch (const CLI::ParseError& error) {
    // The message is made inside the handler because the exception is gone once it ends.
    problem = usageProblem(program, &error, words);
  }
  // Needed after a parse that threw nothing, since leftover words do not make it fail.
  if (problem.empty()) problem = usageProblem(program, nullptr, words);
  // May be null, but then usageProblem has already given a message. So takeRequest and runRequest,
  // which need a command, are reached only when there is one.
  const CLI::App* command = parsedCommand(program);
  if (problem.empty()) problem = takeRequest(*command, request);
  if (!problem.empty())
    return static_cast<int>(
        reportUsageError(streams, command != nullptr ? command->get_name() : "", problem));
  return static_cast<int>(runRequest(*command, request, streams));
}

}  // namespace qv
