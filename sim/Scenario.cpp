/*
 * Reads scenario lines and applies them to the shared SimState (programmer, faults, terminal,
 * units, modem and request flags). ApplyScenarioLine trims a line, splits it on whitespace and
 * dispatches on the lower-cased first word. Each handler checks its words before changing any
 * state and answers with a CommandResult. The modem commands go through modemLine, which answers
 * nullopt for words it does not own so that dispatch carries on. The help text and a demo scenario
 * for a backup card and terminal are also built here.
 */
#include "Scenario.h"

#include "BackupCardLayout.h"
#include "EventRing.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <optional>

namespace {
// The third field marks a skipped line; handler replies always leave it false.
CommandResult ok(const QString &message = {})
{
    return { true, message, false };
}

CommandResult error(const QString &message)
{
    return { false, message, false };
}

// Options after the fixed words: "name value" pairs and bare flags.
struct Options {
    // Option name to the word after it; insert replaces, so a repeated name keeps its last value.
    QMap<QString, QString> values;
    QStringList flags;
};

// Scans from index from. A name in valued consumes the following word as its value, and a name in
// bare is recorded as a flag. Any other word stops the scan with a problem naming it as written.
// Names are compared lower-cased against lists written in lower case, while values keep their
// case. Example: "colour 46 nomarker" gives values {colour: "46"} and flags [nomarker].
bool parseOptions(const QStringList &words, qsizetype from, const QStringList &valued, const QStringList &bare,
    Options &options, QString &problem)
{
    for (qsizetype i = from; i < words.size(); ++i) {
        const QString word = words[i].toLower();
        if (valued.contains(word)) {
            // A valued name in last position has nothing to take, which is an error rather than an
            // empty value.
            if (i + 1 >= words.size()) {
                problem = word + " needs a value";
                return false;
            }
            options.values.insert(word, words[++i]);
        } else if (bare.contains(word)) {
            options.flags.append(word);
        } else {
            problem = "unexpected word '" + words[i] + "'";
            return false;
        }
    }
    return true;
}

// Base 0 follows C conventions: "0x2E" and "46" both read as 46, and a leading 0 means octal, so
// "010" is 8 and "08" fails. value is written even when the text is out of range, so callers rely
// only on the returned flag.
bool parseNumber(const QString &text, int low, int high, int &value)
{
    bool good = false;
    value = text.toInt(&good, 0);
    return good && value >= low && value <= high;
}

// Exactly one argument of two decimal parts of 1 to 3 digits. The pattern allows 999, so each part
// is also checked against 255. Parts are read in base 10, so "81.07" sets 81 and 7 rather than
// reading "07" as octal. The reply carries the programmer's version text.
CommandResult version(const QStringList &words, SimState &state)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})$"));
    const auto match = words.size() == 2 ? pattern.match(words[1]) : QRegularExpressionMatch();
    if (!match.hasMatch() || match.captured(1).toInt() > 255 || match.captured(2).toInt() > 255)
        return error("usage: version <major>.<minor> (0 - 255 each)");
    state.programmer->setVersion(match.captured(1).toInt(), match.captured(2).toInt());
    return ok(state.programmer->version());
}

CommandResult badge(const QStringList &words, SimState &state)
{
    int kind = 0;
    if (words.size() < 3 || !parseNumber(words[1], 0, 255, kind) || !IsSerialText(words[2]))
        return error("usage: badge <kind> <serial> [colour <code>] [number <n>] [nomarker]");
    Options options;
    QString problem;
    if (!parseOptions(words, 3, { "colour", "color", "number" }, { "nomarker" }, options, problem))
        return error(problem);
    BadgeOptions badgeOptions;
    int colour = 0;
    // Both spellings are visited in this order, so when both are given the value of "color" wins.
    for (const char *name : { "colour", "color" }) {
        if (!options.values.contains(name))
            continue;
        if (!parseNumber(options.values[name], 0, 255, colour))
            return error("colour code: 0 - 255");
        badgeOptions.colour = colour;
    }
    if (options.values.contains("number")) {
        bool good = false;
        // toUInt in base 0 takes decimal or 0x-prefixed hex; anything beyond 32 bits fails.
        badgeOptions.number = options.values["number"].toUInt(&good, 0);
        if (!good)
            return error("number: an unsigned 32-bit number");
    }
    badgeOptions.noMarker = options.flags.contains("nomarker");
    state.programmer->layBadge(MakeBadge(kind, words[2], badgeOptions, state.secrets));
    return ok();
}

CommandResult card(const QStringList &words, SimState &state)
{
    const QString usage
        = "usage: card <kind byte> <serial> | card memory <PROG|CENT|AGEN|SAVC> <serial> | "
          "card backup <serial> [unit <serial>] [empty] [dump FILE] [code <digits>] | card upsidedown [<serial>]";
    // The forms are tried in order: memory, backup, upsidedown, then a bare kind byte.
    if (words.size() < 2)
        return error(usage);
    const QString what = words[1].toLower();
    if (what == "memory") {
        // The name must be exactly four characters; it is upper-cased, so "prog" works, but it is
        // not checked against the four listed names.
        if (words.size() != 4 || words[2].size() != 4 || !IsSerialText(words[3]))
            return error(usage);
        state.programmer->insertCard(MakeMemoryCard(words[2].toUpper().toLatin1(), words[3]));
        return ok();
    }
    if (what == "backup") {
        if (words.size() < 3 || !IsSerialText(words[2]))
            return error(usage);
        Options options;
        QString problem;
        if (!parseOptions(words, 3, { "unit", "dump", "code" }, { "empty" }, options, problem))
            return error(problem);
        // Without a unit option the card belongs to unit 71000012.
        const QString unit = options.values.value("unit", QStringLiteral("71000012"));
        if (!IsSerialText(unit))
            return error("unit: a serial of 8 base-16 digits");
        const bool empty = options.flags.contains("empty");
        SimCard backup;
        // The empty flag reaches both builders; a dump file supplies the card's bytes instead of a
        // fresh layout.
        if (options.values.contains("dump")) {
            if (!MakeBackupCardFromDump(words[2], unit, empty, options.values["dump"], backup, problem))
                return error(problem);
        } else {
            backup = MakeBackupCard(words[2], unit, empty);
        }
        if (options.values.contains("code")) {
            // The access code replaces the built card's code only after the card is made, and must
            // be 4 to 8 decimal digits.
            static const QRegularExpression digits(QStringLiteral("^\\d{4,8}$"));
            if (!digits.match(options.values["code"]).hasMatch())
                return error("code: 4 to 8 decimal digits");
            backup.accessCode = options.values["code"].toLatin1();
        }
        state.programmer->insertCard(backup);
        return ok();
    }
    if (what == "upsidedown") {
        // An upside-down card is kind 5 with serial 00000000 unless one serial is given; a fourth
        // word is rejected.
        const QString serial = words.size() > 2 ? words[2] : QStringLiteral("00000000");
        if (words.size() > 3 || !IsSerialText(serial))
            return error(usage);
        state.programmer->insertCard(MakeCard(5, serial));
        return ok();
    }
    // Any other second word must be a kind number 0 to 255 followed by exactly one serial.
    int kind = 0;
    if (words.size() != 3 || !parseNumber(words[1], 0, 255, kind) || !IsSerialText(words[2]))
        return error(usage);
    state.programmer->insertCard(MakeCard(quint8(kind), words[2]));
    return ok();
}

CommandResult fault(const QStringList &words, SimState &state)
{
    const QString usage = "usage: fault <drop|late|short|crc|challenge|trailing|length|vanish> [count] [cmd <n>] "
                          "[delay <ms>] [after <n>] | fault clear";
    if (words.size() >= 2 && words[1].toLower() == "clear") {
        state.faults.clear();
        return ok();
    }
    const auto kind = words.size() >= 2 ? FaultKindFromName(words[1]) : std::nullopt;
    if (!kind)
        return error(usage);
    Fault armed;
    armed.kind = *kind;
    qsizetype next = 2;
    // A count is taken only when the third word starts with a digit. "fault drop cmd 5" keeps the
    // default count and parses options from index 2.
    if (words.size() > 2 && words[2].at(0).isDigit()) {
        if (!parseNumber(words[2], 1, 1000000, armed.count))
            return error("count: 1 or more");
        next = 3;
    }
    Options options;
    QString problem;
    if (!parseOptions(words, next, { "cmd", "delay", "after" }, {}, options, problem))
        return error(problem);
    // Each option is checked only when present, so the Fault defaults stand for the rest.
    if (options.values.contains("after") && !parseNumber(options.values["after"], 0, 1000000, armed.after))
        return error("after: 0 or more replies");
    if (options.values.contains("cmd") && !parseNumber(options.values["cmd"], 0, 255, armed.command))
        return error("cmd: a command code 0 - 255");
    if (options.values.contains("delay") && !parseNumber(options.values["delay"], 0, 600000, armed.delayMs))
        return error("delay: 0 - 600000 ms");
    state.faults.arm(armed);
    return ok();
}

CommandResult terminal(const QStringList &words, SimState &state)
{
    if (words.size() < 2 || !IsSerialText(words[1]))
        return error("usage: terminal <serial> [memory FILE]");
    Options options;
    QString problem;
    if (!parseOptions(words, 2, { "memory" }, {}, options, problem))
        return error(problem);
    // The serial is padded to 8 with leading zeros and upper-cased before the memory is derived
    // from it.
    QByteArray memory = TerminalMemory(words[1].rightJustified(8, u'0').toUpper());
    // A memory file replaces the derived memory with at most MemorySize bytes read from it, and a
    // shorter file gives a shorter memory.
    if (options.values.contains("memory")) {
        QFile file(options.values["memory"]);
        if (!file.open(QIODevice::ReadOnly))
            return error("memory: cannot read " + options.values["memory"]);
        memory = file.read(TerminalDevice::MemorySize);
    }
    // The new terminal shares the line descriptor held in state and is attached at
    // TerminalDevice::Address.
    state.terminal = std::make_shared<TerminalDevice>(state.secrets, memory, &state.lineFd);
    state.registry.attach(TerminalDevice::Address, state.terminal);
    return ok();
}

CommandResult events(const QStringList &words, SimState &state)
{
    const QString usage = "usage: events <n> [card|terminal] [keys K1,K2,...] [seed <n>]";
    int count = 0;
    if (words.size() < 2 || !parseNumber(words[1], 1, 100000, count))
        return error(usage);
    Options options;
    QString problem;
    if (!parseOptions(words, 2, { "keys", "seed" }, { "card", "terminal" }, options, problem))
        return error(problem);
    QStringList keys;
    if (options.values.contains("keys"))
        keys = options.values["keys"].split(u',', Qt::SkipEmptyParts);
    for (const QString &key : keys)
        if (!IsSerialText(key))
            return error("keys: serials of 8 base-16 digits, separated by commas");
    int seed = 1;
    if (options.values.contains("seed") && !parseNumber(options.values["seed"], 0, 0x7FFFFFFF, seed))
        return error("seed: 0 or more");
    // The "card" flag forces the card and wins over "terminal". With neither flag, a backup card
    // in the slot is chosen. So "events 60 terminal seed 7" writes to the terminal even with a
    // backup card inserted.
    const bool onCard = options.flags.contains("card")
        || (!options.flags.contains("terminal") && state.programmer->card() && state.programmer->card()->holdsBackup);
    if (onCard) {
        if (!state.programmer->card() || !state.programmer->card()->holdsBackup)
            return error("events: no backup card in the slot");
        // The events go into a copy of the card, which is written back to any dump and then
        // reinserted, so the programmer sees the change only through insertCard.
        SimCard card = *state.programmer->card();
        AddCardEvents(card.memory, count, keys, quint32(seed));
        // A card kept in a dump file gets its header and ring back there.
        if (!WriteBackDump(card, 0, BackupCard::HeaderSize)
            || !WriteBackDump(card, BackupCard::EventAddress, BackupCard::EventAreaEnd - BackupCard::EventAddress))
            return error("events: cannot write the card dump " + card.dumpPath);
        state.programmer->insertCard(std::move(card));
        return ok();
    }
    // When the card is not chosen, a terminal must exist; events then go into its memory with the
    // same keys and seed.
    if (!state.terminal)
        return error("events: no backup card in the slot and no terminal");
    AddTerminalEvents(state.terminal->memory(), count, keys, quint32(seed));
    return ok();
}

CommandResult unit(const QStringList &words, SimState &state)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,8}$"));
    int address = 0;
    // The code must be 1 to 8 decimal digits and is kept as text.
    if (words.size() < 3 || !parseNumber(words[1], 1, 250, address) || !digits.match(words[2]).hasMatch())
        return error("usage: unit <address 1-250> <code of 1-8 digits> [memory FILE] [old]");
    Options options;
    QString problem;
    if (!parseOptions(words, 3, { "memory" }, { "old" }, options, problem))
        return error(problem);
    // A fresh device replaces any unit already at this address, both in units and in the registry.
    auto device = std::make_shared<UnitDevice>(state.secrets, quint8(address), words[2].toLatin1());
    if (options.values.contains("memory") && !device->useFile(options.values["memory"], &problem))
        return error(problem);
    device->setOld(options.flags.contains("old"));
    state.units[quint8(address)] = device;
    state.registry.attach(quint8(address), device);
    return ok();
}

// Builds space-separated name and value pairs, for example "programmer on version … badge none
// card none faults 0 baud off". The modem pair appears only in modem mode.
CommandResult status(const SimState &state)
{
    const ProgrammerDevice &p = *state.programmer;
    QStringList parts;
    parts << "programmer" << (state.registry.find(ProgrammerDevice::Address) ? "on" : "off");
    parts << "version" << p.version();
    parts << "badge" << (p.badge() ? QString::number(p.badge()->reportedKind) + " " + p.badge()->serial : "none");
    parts << "card" << (p.card() ? QString::number(p.card()->kindByte) + " " + p.card()->serial : "none");
    parts << "faults" << QString::number(state.faults.armed());
    parts << "baud" << (state.baudRate > 0 ? QString::number(state.baudRate) : QStringLiteral("off"));
    if (state.modemMode)
        parts << "modem"
              << "on";
    return ok(parts.join(u' '));
}
} // namespace

namespace {
// Scenario lines of the voice modem and its telephone-line units; none for
// the other lines.
std::optional<CommandResult> modemLine(const QString &command, const QStringList &words, SimState &state)
{
    VoiceModem &modem = *state.modem;
    int n = 0;
    if (command == "modem") {
        if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
            return error("usage: modem on|off");
        state.modemMode = words[1] == "on";
        return ok();
    }
    if (command == "pstn") {
        // Either three words, or five with "card FILE"; the whole file is handed over as the card
        // bytes. Adding a unit switches modem mode on.
        if (words.size() != 3 && !(words.size() == 5 && words[3].toLower() == "card"))
            return error("usage: pstn <telephone> <password> [card FILE]");
        QByteArray card;
        if (words.size() == 5) {
            QFile file(words[4]);
            if (!file.open(QIODevice::ReadOnly))
                return error("cannot read " + words[4]);
            card = file.readAll();
        }
        QString problem;
        if (!modem.addUnit(words[1], words[2], words.size() == 5 ? &card : nullptr, &problem))
            return error(problem);
        state.modemMode = true;
        return ok();
    }
    if (command == "busy" || command == "noanswer") {
        // The count defaults to 1, and 0 is allowed.
        n = 1;
        if (words.size() > 2 || (words.size() == 2 && !parseNumber(words[1], 0, 1000, n)))
            return error("usage: " + command + " [count]");
        (command == "busy" ? modem.busyCalls : modem.noAnswerCalls) = n;
        return ok();
    }
    if (command == "hangup") {
        // The last word only has to start with "frame", so both "frame" and "frames" pass.
        if (words.size() != 4 || words[1].toLower() != "after" || !parseNumber(words[2], 0, 1000000, n)
            || !words[3].toLower().startsWith("frame"))
            return error("usage: hangup after <n> frames");
        modem.hangupAfterFrames = n;
        return ok();
    }
    if (command == "dtmf") {
        if (words.size() != 3 || words[1].toLower() != "lose" || !parseNumber(words[2], 0, 1000000, n))
            return error("usage: dtmf lose <n>");
        modem.loseDigits = n;
        return ok();
    }
    if (command == "dump") {
        if (words.size() != 2 && !(words.size() == 4 && words[2].toLower() == "tel"))
            return error("usage: dump <FILE> [tel <telephone>]");
        // Without "tel", onlyUnit must pick a single unit; otherwise the reply asks for the
        // telephone number.
        PstnUnit *unit = words.size() == 4 ? modem.unit(words[3]) : modem.onlyUnit();
        if (!unit)
            return error(words.size() == 4 ? "no unit at that number" : "name the unit: dump <FILE> tel <telephone>");
        // QSaveFile writes through commit, so a failed write leaves any earlier file in place.
        QSaveFile file(words[1]);
        if (!file.open(QIODevice::WriteOnly) || file.write(unit->dump().toUtf8()) < 0 || !file.commit())
            return error("cannot write " + words[1]);
        return ok();
    }
    // nullopt tells ApplyScenarioLine to keep looking for the command.
    return std::nullopt;
}
} // namespace

// The programmer is attached from the start, so "programmer off" is needed to hide it; the modem
// takes the first of the secrets' keys.
SimState::SimState(const DeviceSecrets &s)
    : secrets(s)
    , programmer(std::make_shared<ProgrammerDevice>(s))
    , modem(std::make_shared<VoiceModem>(s.keys[0]))
{
    registry.attach(ProgrammerDevice::Address, programmer);
}

CommandResult ApplyScenarioLine(const QString &line, SimState &state)
{
    const QString text = line.trimmed();
    // Blank and "#" lines succeed with the skip flag set, and no state changes.
    if (text.isEmpty() || text.startsWith(u'#'))
        return { true, {}, true };
    // The text is trimmed and non-empty here, so words[0] always exists.
    const QStringList words = text.split(QRegularExpression(QStringLiteral("\\s+")));
    const QString command = words[0].toLower();

    if (command == "version")
        return version(words, state);
    if (command == "badge")
        return badge(words, state);
    // Word-count checks are part of matching: "nobadge x" matches no command and ends in the
    // unknown-command error.
    if (command == "nobadge" && words.size() == 1) {
        state.programmer->removeBadge();
        return ok();
    }
    if (command == "card")
        return card(words, state);
    if (command == "nocard" && words.size() == 1) {
        state.programmer->removeCard();
        return ok();
    }
    if (command == "fault")
        return fault(words, state);
    if (command == "unit")
        return unit(words, state);
    if (command == "nounit" && words.size() == 2) {
        int address = 0;
        if (!parseNumber(words[1], 1, 250, address))
            return error("usage: nounit <address>");
        // The unit is dropped from both the map and the registry, so neither keeps answering for
        // the address.
        state.units.erase(quint8(address));
        state.registry.detach(quint8(address));
        return ok();
    }
    if (command == "nofault" && words.size() == 1) {
        state.faults.clear();
        return ok();
    }
    if (command == "baud" && words.size() == 2) {
        int rate = 0;
        // Rate 0 stands for "off", which status reports as "off".
        if (words[1].toLower() == "off")
            state.baudRate = 0;
        else if (parseNumber(words[1], 300, 4000000, rate))
            state.baudRate = rate;
        else
            return error("usage: baud <rate>|off");
        return ok();
    }
    if (command == "programmer" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        // Detaching keeps the programmer object, so its badge, card and version survive an off and
        // on.
        if (words[1] == "on")
            state.registry.attach(ProgrammerDevice::Address, state.programmer);
        else
            state.registry.detach(ProgrammerDevice::Address);
        return ok();
    }
    if (command == "plug" && words.size() == 1) {
        // Plug and unplug only raise request flags; nothing is connected or disconnected here.
        state.plugRequested = true;
        return ok();
    }
    if (command == "unplug" && words.size() == 1) {
        state.unplugRequested = true;
        return ok();
    }
    if (command == "terminal")
        return terminal(words, state);
    if (command == "noterminal" && words.size() == 1) {
        state.registry.detach(TerminalDevice::Address);
        state.terminal.reset();
        return ok();
    }
    if (command == "events")
        return events(words, state);
    // Modem commands are tried after the device commands and before status, help and quit.
    if (auto result = modemLine(command, words, state))
        return *result;
    if (command == "status" && words.size() == 1)
        return status(state);
    if (command == "help" && words.size() == 1)
        return ok(ScenarioHelp());
    if (command == "quit" && words.size() == 1) {
        state.quitRequested = true;
        return ok();
    }
    return error("unknown command '" + text + "' (help lists the commands)");
}

QString ScenarioHelp()
{
    return QStringLiteral(
        "commands: version <major>.<minor> | badge <kind> <serial> [colour <code>] [number <n>] [nomarker] | "
        "nobadge | card <kind byte> <serial> | card memory <PROG|CENT|AGEN|SAVC> <serial> | "
        "card backup <serial> [unit <serial>] [empty] [dump FILE] [code <digits>] | card upsidedown [<serial>] | "
        "nocard | "
        "fault <drop|late|short|crc|challenge|trailing|length|vanish> [count] [cmd <n>] [delay <ms>] [after <n>] | "
        "fault clear | baud <rate>|off | terminal <serial> [memory FILE] | noterminal | "
        "events <n> [card|terminal] [keys K1,K2,...] [seed <n>] | programmer on|off | plug | unplug | status | help | "
        "quit | "
        "unit <address> <code> [memory FILE] [old] | nounit <address> | "
        "modem on|off | pstn <telephone> <password> [card FILE] | busy [n] | noanswer [n] | "
        "hangup after <n> frames | dtmf lose <n> | dump <FILE> [tel <telephone>]");
}

// The keys of unit "Hall B" (serial 71A1B2C2) of the demo installation.
const char DemoEventKeys[] = "DF10116C,5CA68335,89FE33CA,F78FC93B,0142D858,1CC11DB1,1A8BC296,7BB7BE17,E3092204,"
                             "0528E3ED,15997222,60B824B3,58D85A70,6B54D1E9,26F08E6E,D7AE590F";

// The demo first sets the version, a badge and a backup card of unit 71A1B2C2. It adds 150 card
// events with that unit's keys. It then creates the terminal with the same serial and adds 60
// events there with seed 7. arg fills both %1 markers with the key list.
QString DemoScenario()
{
    return QStringLiteral("version 81.07\n"
                          "badge 2 0A1B2C3D colour 46\n"
                          "card backup 5E6F7081 unit 71A1B2C2\n"
                          // Events of unit "Hall B" of the demo installation, with its keys.
                          "events 150 card keys %1\n"
                          "terminal 71A1B2C2\n"
                          "events 60 terminal seed 7 keys %1\n")
        .arg(QString::fromLatin1(DemoEventKeys));
}
