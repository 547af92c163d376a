/*
 * Turns the words of the command line into one of three commands, runs it and gives back its exit
 * status. The parser is built anew on each call, with its options bound to local variables that
 * the chosen command then receives. Numbers stay texts here, so that the commands can read them
 * with the calculator's own reader. Help, version and parse errors arrive as exceptions and end
 * the call before a command runs. The helpers that end the output and report usage errors also
 * serve the commands themselves.
 */
#include "app/CommandLine.h"

#include <signal.h>

#include <CLI/CLI.hpp>
#include <cstring>
#include <map>
#include <vector>

#include "app/BuildVersion.h"
#include "app/Commands.h"
#include "app/OutputBuffer.h"

namespace qv {
namespace {

constexpr const char* ProgramName = "quorvandelite";

// The keys are both the words that --format accepts and the ones looked up with at() after
// parsing. Since the parser lets only these through, at() finds its entry, provided that the
// defaults "text" and "csv" remain keys.
const std::map<std::string, ScheduleFormat> ScheduleFormats = {
    {"text", ScheduleFormat::Text}, {"csv", ScheduleFormat::Csv}, {"json", ScheduleFormat::Json}};
const std::map<std::string, BatchFormat> BatchFormats = {{"csv", BatchFormat::Csv},
                                                         {"jsonl", BatchFormat::Jsonl}};

template <typename Format>
std::vector<std::string> namesOf(const std::map<std::string, Format>& formats) {
  std::vector<std::string> names;
  for (const auto& [name, format] : formats) names.push_back(name);
  return names;
}

// The options write into `loan` during the parse, so it must live until then. As the targets are
// strings, CLI11 converts nothing and a form such as &H2710 arrives as typed.
void addLoanPositionals(CLI::App& command, LoanArguments& loan) {
  command.add_option("AMOUNT", loan.amount, "the amount of the loan in dollars")
      ->required()
      ->type_name("NUMBER");
  command.add_option("RATE", loan.rate, "the yearly interest rate in percent")
      ->required()
      ->type_name("NUMBER");
  command.add_option("MONTHS", loan.months, "the number of monthly payments")
      ->required()
      ->type_name("NUMBER");
}

// The words of the command line without the program's name.
std::vector<std::string> wordsOf(int argc, const char* const* argv) {
  std::vector<std::string> words;
  // "batch loans.csv" becomes {"loans.csv", "batch"}. Index 0, the program, is left out, and with
  // no arguments the list is empty.
  for (int i = argc - 1; i >= 1; --i) words.emplace_back(argv[i]);
  return words;  // CLI11 takes them last first
}

// The name of the command that was being parsed, for the hint to its help.
std::string commandOf(const CLI::App& program) {
  for (const CLI::App* command : program.get_subcommands())
    if (command->parsed()) return command->get_name();
  return {};
}

// A number written "-.5" looks like an option to any parser; it must come
// after "--" (or as --payment=-.5).
bool looksLikeNegativePointNumber(const std::string& word) {
  return word.size() > 2 && word[0] == '-' && word[1] == '.' && word[2] >= '0' && word[2] <= '9';
}

}  // namespace

void takeDefaultPipeSignal() {
  ::signal(SIGPIPE, SIG_DFL);
  // Both the action and the signal mask pass from parent to child through exec. With the default
  // action alone, a SIGPIPE that the parent had blocked would stay pending and not end the
  // program. The set holds this one signal, so the rest of the mask is kept.
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  ::sigprocmask(SIG_UNBLOCK, &pipeOnly, nullptr);
}

ExitStatus finishOutput(OutputBuffer& out, const CommandStreams& streams, ExitStatus status) {
  // `status` comes back only if everything was written; a failed write gives Failed, whatever the
  // command had reached.
  if (out.flush()) return status;
  writeMessage(streams.error, std::string(ProgramName) + ": cannot write the output: " +
                                  std::strerror(out.error()) + "\n");
  return ExitStatus::Failed;
}

ExitStatus reportUsageError(const CommandStreams& streams, const std::string& command,
                            const std::string& message) {
  // Without a command the hint names the program's own help, otherwise for example 'quorvandelite
  // batch --help'.
  const std::string helpCommand =
      command.empty() ? ProgramName : std::string(ProgramName) + " " + command;
  writeMessage(streams.error, std::string(ProgramName) + ": " + message + "\nRun '" + helpCommand +
                                  " --help' for more information.\n");
  return ExitStatus::Usage;
}

int runCommandLine(int argc, const char* const* argv, const CommandStreams& streams) {
  CLI::App program{
      "The loan calculator's figures from the command line: the payment rounded up to the\n"
      "cent, the schedule in whole cents and the totals, exactly as its screens show them.\n"
      "With no arguments it runs the full-screen calculator.",
      ProgramName};
  program.set_version_flag("--version", std::string(ProgramName) + " " + std::string(BuildVersion));
  // Exactly one command is needed. The end of this function relies on it: what is neither payment
  // nor schedule must be batch.
  program.require_subcommand(1);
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
      "or stopped (in a batch: any line), or input or output failed; 2 for a usage error.\n"
      "Run 'quorvandelite COMMAND --help' for a command's examples.\n");

  LoanArguments paymentLoan;
  CLI::App* payment = program.add_subcommand(
      "payment", "Print the monthly payment as the payment screen shows it.");
  addLoanPositionals(*payment, paymentLoan);
  payment->footer(
      "Examples:\n"
      "  quorvandelite payment 10000 10 12      prints 879.16\n"
      "  quorvandelite payment 100000 6 360     prints 599.5599999999999\n"
      "  quorvandelite payment 1000 5 -12       prints -81.44\n");

  LoanArguments scheduleLoan;
  std::string scheduleFormat = "text";
  std::string schedulePayment;
  CLI::App* schedule = program.add_subcommand(
      "schedule", "Print the schedule and the totals as the screens show them.");
  addLoanPositionals(*schedule, scheduleLoan);
  // The option is kept so that its count can tell later whether --payment was given; an empty
  // schedulePayment alone would not tell that from an empty text.
  CLI::Option* scheduleOverride =
      schedule
          ->add_option("--payment", schedulePayment,
                       "replace the monthly payment, as the menu's choice 2 does")
          ->type_name("NUMBER");
  schedule->add_option("--format", scheduleFormat, "text (the default), csv or json")
      ->check(CLI::IsMember(namesOf(ScheduleFormats)))
      ->type_name("FORMAT");
  schedule->footer(
      "Examples:\n"
      "  quorvandelite schedule 10000 10 12\n"
      "  quorvandelite schedule 1000 12 12 --payment 100 --format csv > loan.csv\n"
      "  quorvandelite schedule 100000 6 360 --format json\n");

  BatchOptions batchOptions;
  CLI::App* batch = program.add_subcommand(
      "batch", "Work out many loans, one a line: amount,rate,months[,payment].");
  // FILE isn't required: without it the default "-" of BatchOptions stays.
  batch->add_option("FILE", batchOptions.file, "the loans; - or nothing for standard input")
      ->type_name("FILE");
  batch->add_flag("--schedule", batchOptions.schedule,
                  "one record per month instead of the totals");
  std::string batchFormat = "csv";
  batch->add_option("--format", batchFormat, "csv (the default) or jsonl")
      ->check(CLI::IsMember(namesOf(BatchFormats)))
      ->type_name("FORMAT");
  // An offset of 0 is the same as none, so the piece at the start of the file still has its header
  // read and written.
  batch
      ->add_option("--line-offset", batchOptions.lineOffset,
                   "the input starts after line N of a larger file (a shard):\n"
                   "lines count from N+1; no header is read or written")
      ->check(CLI::Validator(CLI::NonNegativeNumber).description(""))
      ->type_name("N");
  batch->footer(
      "Input: one loan a line, amount,rate,months[,payment]. A first line of those words\n"
      "(a header), blank lines and lines starting with # are skipped.\n"
      "Examples:\n"
      "  quorvandelite batch loans.csv > totals.csv\n"
      "  quorvandelite batch --schedule --format jsonl < loans.csv\n"
      "  parallel --pipe -N 10000 --keep-order \\\n"
      "    quorvandelite batch --line-offset '$(( ({#}-1)*10000 ))' < loans.csv\n");

  // Not const, because parse takes the vector by reference and uses up its words.
  std::vector<std::string> words = wordsOf(argc, argv);
  try {
    // Help and version are kinds of ParseError in CLI11, so their handlers must stand before the
    // general one or they would end as usage errors.
    program.parse(words);
  } catch (const CLI::CallForHelp&) {
    OutputBuffer out(streams.output);
    // The program's help shows every command with its options and examples.
    const bool programHelp = commandOf(program).empty();
    // When a command was named, program.help() gives the help of that command.
    out.append(programHelp ? program.help("", CLI::AppFormatMode::All) : program.help());
    return static_cast<int>(finishOutput(out, streams, ExitStatus::Written));
  } catch (const CLI::CallForVersion& version) {
    OutputBuffer out(streams.output);
    out.append(std::string(version.what()) + "\n");
    return static_cast<int>(finishOutput(out, streams, ExitStatus::Written));
  } catch (const CLI::ParseError& error) {
    std::string message = error.what();
    const std::string command = commandOf(program);
    // No command was recognized, so the parser's message gives way to one that names the first
    // word: "pay 1000 5 12" gives unknown command 'pay', and "-x" gives unknown option '-x'.
    if (command.empty() && argc > 1) {
      message = std::string(argv[1][0] == '-' ? "unknown option '" : "unknown command '") +
                argv[1] + "' (the commands are payment, schedule and batch)";
    }
    // The hint is added only after a parse has failed, and for the first such word only, as in
    // "payment 1000 5 -.5".
    for (int i = 1; i < argc; ++i) {
      if (looksLikeNegativePointNumber(argv[i])) {
        message += std::string("; a number such as ") + argv[i] +
                   " must follow '--' or be written with a 0 before its point";
        break;
      }
    }
    return static_cast<int>(reportUsageError(streams, command, message));
  }

  if (payment->parsed()) return static_cast<int>(runPaymentCommand(paymentLoan, streams));
  if (schedule->parsed()) {
    // Left unset, the payment is the one worked out for the loan; an empty text after --payment is
    // still passed on, to be judged by the number reader.
    if (scheduleOverride->count() > 0) scheduleLoan.payment = schedulePayment;
    return static_cast<int>(
        runScheduleCommand(scheduleLoan, ScheduleFormats.at(scheduleFormat), streams));
  }
  batchOptions.format = BatchFormats.at(batchFormat);
  return static_cast<int>(runBatchCommand(batchOptions, streams));
}

}  // namespace qv
