/*
 * Turns the argument list into HeadlessOptions and holds the usage text. QCommandLineParser splits
 * the arguments, then parse() adds stricter rules of its own and throws UsageError at the first
 * one broken. Switch names are only split, trimmed and freed of duplicates here;
 * HeadlessDevice::run() decides whether they exist.
 */
#include "Tandrel/Headless/HeadlessOptions.h"

#include <QCommandLineParser>

namespace tandrel {

// Written by hand: the switch names and exit statuses repeat those in HeadlessDevice and have to
// change along with them.
QString HeadlessOptions::usage()
{
    return QStringLiteral(
        "Usage: tandrel-headless [--pair CODE] [--name NAME] [--on NAME[,NAME...]]\n"
        "       tandrel-headless --open URL\n"
        "Runs this computer as a paired device until it receives SIGTERM or SIGINT.\n"
        "  --pair CODE  pair with a pairing code from your AI agent, then connect\n"
        "  --name NAME  the name this device pairs as\n"
        "  --on NAMES   turn these switches on first: calendar, reminders, contacts, photos, drive,\n"
        "               messages, airdrop, notes, appControl, agentScripts, keychain, terminal,\n"
        "               canApprove, and home (Apple Home, once paired)\n"
        "  --open URL   hand a link to the device program that runs, and end\n"
        "Exit status: 0 after a signal, 1 when pairing fails (or --open finds no running copy), 2 without a usable information file\n"
        "(TANDREL_INFO) naming a connector address, 3 when the device is not paired (or no longer),\n"
        "64 for a command line it cannot use.\n");
}

HeadlessOptions HeadlessOptions::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Makes "-pair CODE" mean the same as "--pair CODE" instead of a run of one-letter options.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption pair(QStringLiteral("pair"), QString(), QStringLiteral("CODE"));
    const QCommandLineOption name(QStringLiteral("name"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption on(QStringLiteral("on"), QString(), QStringLiteral("NAMES"));
    const QCommandLineOption open(QStringLiteral("open"), QString(), QStringLiteral("URL"));
    const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    parser.addOptions({ pair, name, on, open, help });
    // parse() reports a bad option through its result, whereas process() would print and exit by
    // itself.
    if (!parser.parse(arguments))
        throw UsageError(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        throw UsageError(QStringLiteral("Unexpected argument “%1”.").arg(parser.positionalArguments().constFirst()));

    HeadlessOptions options;
    options.help = parser.isSet(help);
    // value() returns the last one given, so "--pair A --pair B" would quietly use B; repeating is
    // refused instead. --on is left out because its lists add up.
    for (const auto* single : { &pair, &name, &open }) {
        if (parser.values(*single).size() > 1)
            throw UsageError(QStringLiteral("--%1 can be given once.").arg(single->names().constFirst()));
    }
    // Set only when given, so an absent option stays nullopt and differs from one given an empty
    // value.
    if (parser.isSet(pair))
        options.pairCode = parser.value(pair);
    if (parser.isSet(name))
        options.name = parser.value(name);
    if (parser.isSet(open))
        options.open = parser.value(open);
    for (const QString& list : parser.values(on)) {
        for (const QString& item : list.split(QLatin1Char(','))) {
            const QString trimmed = item.trimmed();
            // Catches a stray comma: "notes,,drive" splits into "notes", "" and "drive", and the
            // empty item is refused.
            if (trimmed.isEmpty())
                throw UsageError(QStringLiteral("--on needs switch names separated by commas."));
            // Keeps the first place of a repeated name: "--on notes,terminal --on notes" gives
            // notes, terminal. run() turns them on in this order.
            if (!options.on.contains(trimmed))
                options.on.append(trimmed);
        }
    }
    return options;
}

} // namespace tandrel
