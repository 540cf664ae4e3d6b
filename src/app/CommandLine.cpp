/*
 * Parses the words after the program name against one table of options, and builds the usage text
 * from the same table. Parse sorts each word into either an option, whose apply function writes
 * its field of CommandLine, or the plain words that are joined into startArguments. The first
 * mistake returns at once with Request::Invalid and an error line. request keeps only the first
 * printing request. Usage prints the fixed /a row and then one row per table entry.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <array>

namespace zelkora {

namespace {

// One row of the table. Parse finds it by either name and calls apply with its value, which is
// empty for a switch; Usage prints its names, value name and help.
struct Option {
  const char* name;       // "--ports"
  const char* shortName;  // "-h", or nullptr
  // The name of its value in the usage ("ФАЙЛ"), or nullptr for a switch without one.
  const char* valueName;
  const char* help;
  void (*apply)(CommandLine& line, const std::string& value);
};

void request(CommandLine& line, CommandLine::Request wanted) {
  // The first request that only prints wins; a mistake wins over all of them.
  if (line.request == CommandLine::Request::Run) line.request = wanted;
}

// The rows print in this order in the usage. A new option needs only a new row here, because Parse
// and Usage both walk this table.
const std::array<Option, 5> kOptions{{
    {"--ports", nullptr, nullptr, "показать COM-порты, их устройства и доступ к ним",
     [](CommandLine& l, const std::string&) { request(l, CommandLine::Request::Ports); }},
    {"--verbose", nullptr, nullptr, "подробный журнал событий",
     [](CommandLine& l, const std::string&) { l.verbose = true; }},
    {"--trace", nullptr, "ФАЙЛ", "записывать трассу обмена в ФАЙЛ (вместо TraceFile)",
     [](CommandLine& l, const std::string& value) { l.traceFile = value; }},
    {"--help", "-h", nullptr, "эта справка",
     [](CommandLine& l, const std::string&) { request(l, CommandLine::Request::Help); }},
    {"--version", nullptr, nullptr, "версия программы",
     [](CommandLine& l, const std::string&) { request(l, CommandLine::Request::Version); }},
}};

// The spellings of the automatic-start switch that look like options.
bool isStartSwitch(const std::string& word) {
  // These words start with '-' but go to the plain words, so they reach startArguments unchanged
  // instead of failing as unknown options.
  return word == "-a" || word == "-A";
}

// Returns null for an unknown name. Both spellings of an option that has a short name find the
// same row.
const Option* find(const std::string& name) {
  const auto found = std::find_if(kOptions.begin(), kOptions.end(), [&](const Option& o) {
    return name == o.name || (o.shortName != nullptr && name == o.shortName);
  });
  return found == kOptions.end() ? nullptr : &*found;
}

// The options applied before the mistake stay set in the returned copy.
CommandLine invalid(CommandLine line, const std::string& error) {
  line.request = CommandLine::Request::Invalid;
  line.error = error;
  return line;
}

}  // namespace

CommandLine CommandLine::Parse(int argc, char** argv) {
  std::vector<std::string> words;
  // Starts at 1 to skip the program name.
  for (int i = 1; i < argc; ++i) words.emplace_back(argv[i]);
  return Parse(words);
}

CommandLine CommandLine::Parse(const std::vector<std::string>& words) {
  CommandLine line;
  std::vector<std::string> plain;
  bool optionsEnded = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // A lone "-", every word not starting with '-' and everything after "--" are plain: "/a" and
    // "-A" go straight to startArguments.
    if (optionsEnded || word.size() < 2 || word[0] != '-' || isStartSwitch(word)) {
      plain.push_back(word);
      continue;
    }
    if (word == "--") {
      optionsEnded = true;
      continue;
    }
    // For "--trace=out.log" the name is "--trace" and the value is "out.log". Without '=', equals
    // is npos and the whole word is the name.
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    const Option* option = find(name);
    if (option == nullptr) return invalid(line, "неизвестный параметр «" + name + "»");
    std::string value;
    if (option->valueName == nullptr) {
      if (equals != std::string::npos) {
        return invalid(line, "параметр «" + name + "» не принимает значения");
      }
    } else if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < words.size()) {
      value = words[++i];
    }
    // Catches both "--trace=" and a "--trace" that ends the line, which found no next word.
    if (option->valueName != nullptr && value.empty()) {
      return invalid(line, "параметру «" + name + "» нужно значение " + option->valueName);
    }
    option->apply(line, value);
  }
  // Plain words keep their order: "/a" and "x" give "/a x", and no plain words give an empty
  // string.
  for (size_t i = 0; i < plain.size(); ++i) {
    if (i > 0) line.startArguments += ' ';
    line.startArguments += plain[i];
  }
  return line;
}

std::string CommandLine::Usage(const std::string& settingsPath) {
  std::string text =
      "Использование: zelkora [/a] [параметры]\n"
      "Zelkora® - Коммуникационный ретранслятор: передаёт данные между двумя\n"
      "последовательными портами и живёт в области уведомлений.\n\n";
  auto row = [&text](const std::string& left, const char* help) {
    // Padded by characters, not bytes: a value's name may be Cyrillic.
    const auto width = static_cast<size_t>(std::count_if(left.begin(), left.end(), [](char c) {
      // UTF-8 continuation bytes (10xxxxxx) are not counted, so each character counts once.
      return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
    // Help starts at column 24 when the left part has fewer than 20 characters. For example,
    // "--trace ФАЙЛ" is 12 characters (16 bytes), so it gets 10 spaces; a longer left part gets
    // two.
    text += "  " + left + std::string(width < 20 ? 22 - width : 2, ' ') + help + "\n";
  };
  row("/a", "автоматический запуск (так программу запускает автозапуск)");
  for (const Option& o : kOptions) {
    // The short name goes first, so the row reads "-h, --help".
    std::string left = o.shortName != nullptr ? std::string(o.shortName) + ", " : "";
    left += o.name;
    if (o.valueName != nullptr) left += std::string(" ") + o.valueName;
    row(left, o.help);
  }
  text +=
      "\nНастройки хранятся в файле $ZELKORA_REGISTRY, а без этой переменной\n"
      "в ${XDG_CONFIG_HOME:-~/.config}/zelkora/registry.reg; сейчас это\n"
      "  " +
      settingsPath +
      "\n"
      "COM-имена портов назначаются устройствам в настройках (кнопка «Устройство...»).\n"
      "Журнал событий пишется в стандартный поток ошибок (journalctl --user -t zelkora).\n";
  return text;
}

}  // namespace zelkora
