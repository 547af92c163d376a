/*
 * Chooses what to send to the calculator for the screen it shows, and what should follow. Screens
 * with the line editor get a whole line, drawn by weight from texts made for that prompt; screens
 * that wait for one key get a key directly. The rules decide whether inputs that may end the
 * program take part. How many random keys a visit gets is drawn separately. Nothing is kept
 * between calls: each choice comes from the screen, the rules and the caller's generator.
 */
#include "tests/soak/SoakSteering.h"

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <utility>

namespace qv::soak {
namespace {

// Both ends are included.
int between(Random& random, int low, int high) {
  return std::uniform_int_distribution<int>(low, high)(random);
}

bool chance(Random& random, double probability) {
  return std::bernoulli_distribution(probability)(random);
}

// The bounds hold for the whole part only: 100 to 99999 with two decimals can give 99999.99.
// Digits are drawn singly, so zeros at the end stay in the text.
std::string decimal(Random& random, int low, int high, int decimals) {
  std::string text = std::to_string(between(random, low, high));
  if (decimals > 0) {
    text += '.';
    for (int i = 0; i < decimals; ++i) text += static_cast<char>('0' + between(random, 0, 9));
  }
  return text;
}

// One of the texts, by weight; a weight of 0 leaves a text out.
using Choice = std::pair<int, std::function<std::string()>>;
// Weights are relative and need not add up to 100, but at least one must be above 0. Only the
// chosen function runs, so the others use up no random numbers.
std::string choose(Random& random, std::initializer_list<Choice> choices) {
  std::vector<int> weights;
  for (const Choice& choice : choices) weights.push_back(choice.first);
  std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
  return (choices.begin() + pick(random))->second();
}

// Texts that can stop the program only get a weight when ends are allowed.
int ifFree(KeyRules rules, int weight) { return rules == KeyRules::Free ? weight : 0; }

// The weights add up to 98, or 99 when the overflowing text is allowed, so a plain whole amount
// from 100 up comes in roughly 7 of 10 lines.
std::string amountText(Random& r, KeyRules rules) {
  return choose(r, {
                       {70, [&] { return decimal(r, 100, 500000, 0); }},
                       {8, [&] { return decimal(r, 1, 99, 0); }},
                       {5, [&] { return decimal(r, 100, 99999, 2); }},
                       {4, [&] { return "-" + decimal(r, 100, 9999, 2); }},
                       {3, [&] { return "1.5E4"; }},
                       {2, [&] { return "&H1F40"; }},
                       {3,
                        [&] {
                          // The inner draw shares out the group's weight of 3, so another text
                          // here would not make the group more frequent.
                          return choose(r, {{1, [] { return "0"; }},
                                            {1, [] { return "0.4"; }},
                                            {1, [] { return ""; }}});
                        }},
                       {3,
                        [&] {
                          return choose(r, {{1, [] { return "100000000"; }},
                                            {1, [] { return "1E9"; }},
                                            {1, [] { return "99999999.9"; }}});
                        }},
                       // Beyond a 64-bit float: the overflow stop at the store.
                       {ifFree(rules, 1), [] { return "999E306"; }},
                   });
}

// The appended "5" keeps the common rates from being zero: "0.00" becomes "0.005". Without
// decimals it adds a digit instead, so "24" becomes "245".
std::string rateText(Random& r, KeyRules rules) {
  return choose(r, {
                       {85, [&] { return decimal(r, 0, 24, between(r, 0, 2)) + "5"; }},
                       {5, [&] { return "-" + decimal(r, 1, 20, 0); }},
                       {3, [] { return "1.2E1"; }},
                       {2, [] { return "&HA"; }},
                       // Rate 0 divides by zero; a huge rate overflows the power.
                       {ifFree(rules, 3), [] { return "0"; }},
                       {ifFree(rules, 1), [] { return "1E306"; }},
                       // Beyond a 64-bit float: the overflow stop at the store.
                       {ifFree(rules, 1), [] { return "999E306"; }},
                   });
}

// Short loans dominate: 75 of the weights, which add up to 97 or, with ends allowed, 100, go to 1
// to 60 months. Zero and the values from 32767.5 up can only come up under Free.
std::string monthsText(Random& r, KeyRules rules) {
  return choose(r, {
                       {55, [&] { return decimal(r, 1, 24, 0); }},
                       {20, [&] { return decimal(r, 25, 60, 0); }},
                       {12, [&] { return decimal(r, 61, 400, 0); }},
                       {5, [&] { return "-" + decimal(r, 1, 60, 0); }},
                       {2, [&] { return chance(r, 0.5) ? "12.5" : "13.5"; }},
                       {2, [] { return "&H24"; }},
                       // From month 1000 on, each row takes two screen rows.
                       {1, [&] { return decimal(r, 1000, 1100, 0); }},
                       {ifFree(rules, 2), [&] { return chance(r, 0.5) ? "0" : "0.4"; }},
                       {ifFree(rules, 1), [&] { return chance(r, 0.5) ? "40000" : "32767.5"; }},
                   });
}

// Zero, negative and three-decimal payments keep their weight under both rules; only the two huge
// values are held back.
std::string overrideText(Random& r, KeyRules rules) {
  return choose(r, {
                       {50, [&] { return decimal(r, 1, 5000, 2); }},
                       {10, [] { return "0"; }},
                       {10, [&] { return "-" + decimal(r, 1, 5000, 0); }},
                       {10, [&] { return decimal(r, 1, 999, 3); }},
                       {10, [] { return "1E3"; }},
                       {ifFree(rules, 2), [] { return "1E300"; }},
                       {ifFree(rules, 1), [] { return "-1E300"; }},
                   });
}

// Under KeepRunning the weights add up to 100, with 13 shared by eight odd texts. Free adds 7
// more, so a plain "4" comes up in 5 of 107 draws.
std::string menuText(Random& r, KeyRules rules) {
  return choose(r, {
                       {40, [] { return "1"; }},
                       {22, [] { return "2"; }},
                       {25, [] { return "3"; }},
                       {13,
                        [&] {
                          return choose(r, {{1, [] { return "0"; }},
                                            {1, [] { return "5"; }},
                                            {1, [] { return "-3"; }},
                                            {1, [] { return "1.4"; }},
                                            {1, [] { return "2.5"; }},
                                            {1, [] { return "&H10"; }},
                                            {1, [] { return "abc"; }},
                                            {1, [] { return ""; }}});
                        }},
                       {ifFree(rules, 5), [] { return "4"; }},
                       {ifFree(rules, 1), [&] { return chance(r, 0.5) ? "3.5" : "4.5"; }},
                       {ifFree(rules, 1), [&] { return chance(r, 0.5) ? "40000" : "1E5"; }},
                   });
}

// Splits by byte, which is right only because the texts typed here are ASCII; a longer UTF-8
// character would be torn into several keys.
std::vector<std::string> keysOf(const std::string& text) {
  std::vector<std::string> keys;
  for (const char c : text) keys.emplace_back(1, c);
  return keys;
}

// Esc empties the line; the Backspace after it keeps the decoder from
// reading Esc and the next digit as Alt and the digit.
Steer typeLine(const std::string& value) {
  Steer steer;
  steer.keys = {"\x1b", "\x7f"};
  // For "12" the keys are Esc, Backspace, 1, 2, Enter. An empty value leaves just Esc, Backspace
  // and Enter, which enters an empty line.
  for (std::string& key : keysOf(value)) steer.keys.push_back(std::move(key));
  steer.keys.emplace_back("\r");
  steer.endsLine = true;
  return steer;
}

Steer typingSteer(Screen screen, Random& r, KeyRules rules) {
  // KeepRunning must skip both draws: the first sends the break, and the second enters text that
  // nobody has checked.
  if (rules == KeyRules::Free) {
    // Ctrl+C: the break is acted on at once while a line is typed.
    if (chance(r, 0.01)) return {{"\x03"}, Expect::End, EndIntent::Break, true};
    // Whatever the random keys left on the line; rarely where a line with
    // no number in it stops the program.
    const bool stops = screen == Screen::Rate || screen == Screen::Months;
    if (chance(r, stops ? 0.04 : 0.15)) return {{"\r"}, Expect::Change, EndIntent::None, true};
  }
  switch (screen) {
    case Screen::Amount: return typeLine(amountText(r, rules));
    case Screen::Rate: return typeLine(rateText(r, rules));
    case Screen::Months: return typeLine(monthsText(r, rules));
    case Screen::Override: return typeLine(overrideText(r, rules));
    case Screen::Menu: {
      // Kept in a variable because the expected outcome depends on the text drawn.
      const std::string choice = menuText(r, rules);
      Steer steer = typeLine(choice);
      // 3.5 and 4.5 both count as 4, as rounding a half to the even neighbour gives, while 2.5
      // remains an ordinary choice. A text added to the menu that also selects 4 has to be listed
      // here, or the end would come unannounced.
      if (choice == "4" || choice == "3.5" || choice == "4.5") {
        steer.expect = Expect::End;
        steer.intent = EndIntent::MenuFour;
      }
      return steer;
    }
    // Of the typing screens only TypingElsewhere gets here, when no prompt is remembered.
    default:
      // A value that every prompt takes without stopping.
      return typeLine("12");
  }
}

// Keys that end a single-key wait; any key does.
std::vector<std::string> anyKey(Random& r) {
  // Each entry is one key, even if it has several bytes. Esc and "a" are separate literals because
  // "a" is a hex digit and would be taken into the escape.
  constexpr const char* Keys[] = {" ",
                                  "q",
                                  "\r",
                                  "\x1b[A",
                                  "\x1bOP",
                                  "\x1b"
                                  "a",
                                  "\xc3\xa9",
                                  "7"};
  // The upper bound is the last index of the eight keys and has to change with the list.
  return {Keys[between(r, 0, 7)]};
}

}  // namespace

std::string_view endName(EndIntent intent) {
  switch (intent) {
    case EndIntent::TitleX: return "X at the title";
    case EndIntent::MenuFour: return "4 at the menu";
    case EndIntent::RestartD: return "D at the restart prompt";
    case EndIntent::Break: return "break (Ctrl+C)";
    // Leaves the switch for the shared return, so an end that was not steered is put down to the
    // random keys.
    case EndIntent::None: break;
  }
  return "random keys";
}

Steer steerFor(Screen screen, Random& r, KeyRules rules) {
  if (isTyping(screen)) return typingSteer(screen, r, rules);
  const bool free = rules == KeyRules::Free;
  switch (screen) {
    case Screen::Title:
      // The draws follow each other: 6 in 100 visits send X, and the break gets 1 in 100 of the
      // rest. Under KeepRunning the test of free comes first, so nothing is drawn.
      if (free && chance(r, 0.06))
        return {{chance(r, 0.5) ? "x" : "X"}, Expect::End, EndIntent::TitleX};
      // At the title a break waits for the next clock lines or key.
      if (free && chance(r, 0.01)) return {{"\x03", "Y"}, Expect::End, EndIntent::Break};
      return {{" "}, Expect::Leave};
    case Screen::RestartPrompt:
      // With ends allowed, 30 in 100 visits quit: 18 with "D" and 12 with "d". The others restart
      // and expect the title again.
      if (free && chance(r, 0.3))
        return {{chance(r, 0.6) ? "D" : "d"}, Expect::End, EndIntent::RestartD};
      return {{chance(r, 0.6) ? "R" : "r"}, Expect::Title};
    case Screen::PageBreak:
    case Screen::Totals:
      // While a line is typed Ctrl+C goes alone; here a key follows it.
      if (free && chance(r, 0.01)) return {{"\x03", " "}, Expect::End, EndIntent::Break};
      // These keys ignore the rules and may include Enter, since they are sent to a screen known
      // to wait for one key.
      return {anyKey(r), Expect::Change};
    // A small terminal or an ended program gets no keys, so the list may be empty.
    default: return {{}, Expect::Change};
  }
}

int burstLength(Screen screen, Random& random) {
  // Not every visit: the plain path through the screens gets its share.
  if (chance(random, 0.35)) return 0;
  // Each range starts at 1, so a length of 0 comes only from the draw above.
  switch (screen) {
    case Screen::Title: return between(random, 1, 12);
    case Screen::PageBreak: return between(random, 1, 5);
    case Screen::Totals: return between(random, 1, 3);
    case Screen::RestartPrompt: return between(random, 1, 10);
    case Screen::TypingElsewhere: return between(random, 1, 10);
    // The five known prompts get the longest bursts, 20.5 keys on average when there is one. A
    // small terminal and an ended program also land here, so the caller must not count on 0 for
    // them.
    default: return between(random, 1, 40);
  }
}

}  // namespace qv::soak
