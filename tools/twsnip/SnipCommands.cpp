/*
 * Turns the program's arguments into a call of one command and its result into an Outcome of exit
 * status, output and error text. A table holds each command's help, options, operand limits and
 * handler, and both the help texts and the dispatch in run() read it. run() takes out --library,
 * finds the command, parses the rest by that command's options and calls the handler. Handlers
 * build their results with succeeded() and failed(), and those working on a library go through
 * withLibrary(), which turns errors into status 1 but lets a UsageError through to run(), where it
 * becomes status 2.
 */
#include "tools/twsnip/SnipCommands.h"

#include "tools/twsnip/Commands.h"
#include "tools/twsnip/MessageText.h"
#include "tools/twsnip/SnipLibrary.h"

#include "platform/runtime/PlatformError.h"

namespace tw::snip {

namespace {

// One row of the command table; a new command needs only a row here and its handler.
struct Command
{
    const char *name;
    const char *usage;
    const char *summary;
    const char *details;
    // Three lists, as the rows use them: switches without a value, options with one value, and
    // options that may be repeated, such as --set of fill.
    CommandOptions options;
    int minOperands;
    int maxOperands; // -1: any number
    // Null for help alone, which run() answers itself.
    Outcome (*handler)(const Invocation &);
};

// The order of the rows is the order in the general help. Names must differ, as findCommand()
// returns the first that matches.
const Command kCommands[] = {
    {"list",
     "twsnip list [--search WORDS] [--json]",
     "list the code blocks as Insert Code lists them",
     "Prints the code blocks that the Insert Code dialog lists, in its order: the id, a tab and\n"
     "the description on each line. With --search, only the blocks that match every word\n"
     "(without regard to case), best match first: in the description its letters in order,\n"
     "in the code a whole word or the start of one. Exit status 1 when none matches.\n"
     "With --json, an array of {\"id\", \"description\"} (and \"score\" with --search).\n",
     {{QStringLiteral("--json")}, {QStringLiteral("--search")}, {}},
     0,
     0,
     listCommand},
    {"show",
     "twsnip show BLOCK [--json]",
     "show a block's template, parameters and remembered values",
     "BLOCK is an id, or a description (without regard to case) or a part of one that names one\n"
     "block only. Prints the description, the parameters with the values last used for them,\n"
     "the module name and the template; with --json, every field.\n",
     {{QStringLiteral("--json")}, {}, {}},
     1,
     1,
     showCommand},
    {"fill",
     "twsnip fill BLOCK [--set N=VALUE | --set NAME=VALUE]... [--module NAME] [--no-remember]\n"
     "                  [--insert FILE]",
     "fill a block in and print it, or insert it into a file",
     "Fills the block's template as the parameters dialog does: <#n#> becomes parameter n's\n"
     "value, <#9#> the module name, every \"@\" a tab, and tabs are expanded to stops four\n"
     "characters apart. A parameter is named by its number or its name, and given once; one not\n"
     "given has the value last used for it. The values given are remembered in the library for\n"
     "the next fill and the dialog, as the dialog remembers them (an empty value empties it),\n"
     "unless --no-remember is given. Prints the text, or with --insert inserts it after the\n"
     "declarations section of a component file (.bas, .cls, .frm, .ctl, .pag, .dob, .dsr),\n"
     "keeping every other byte of the file; when the command fails, neither the file nor the\n"
     "library changes. A template error is said as check says it: where and what is wrong.\n",
     {{QStringLiteral("--no-remember")},
      {QStringLiteral("--module"), QStringLiteral("--insert")},
      {QStringLiteral("--set")}},
     1,
     1,
     fillCommand},
    {"import",
     "twsnip import FILE... [--format twsnip|vscode|jetbrains] [--strict] [--duplicates]",
     "add the snippets of files to the library",
     "Adds every snippet of the files to the library, all in one transaction: when anything\n"
     "fails, the library stays as it was. The format is told from each file's content or name:\n"
     "twsnip (our own JSON, from export), vscode (.code-snippets and snippet .json files) or\n"
     "jetbrains (live template XML). A snippet that cannot be converted exactly is imported in\n"
     "its closest form with a warning naming it and why, or skipped when it has none; what a\n"
     "block has no place for (a prefix, a longer description, a scope or context) is warned\n"
     "about too. With --strict any such loss is an error and nothing is imported. A snippet\n"
     "whose description and template are those of a block in the library is left out and\n"
     "counted, unless --duplicates asks for copies.\n",
     {{QStringLiteral("--strict"), QStringLiteral("--duplicates")},
      {QStringLiteral("--format")},
      {}},
     1,
     -1,
     importCommand},
    {"export",
     "twsnip export [--format twsnip|vscode|jetbrains] [--output FILE]",
     "write every block of the library to a file",
     "Writes every block of the library, hidden ones included, to FILE (replaced only once the\n"
     "whole of it is written) or to standard output. The format is twsnip (our own JSON, which\n"
     "keeps every field) unless --format or FILE's name (.code-snippets, .xml) chooses another;\n"
     "what a format cannot carry is said as a warning.\n",
     {{}, {QStringLiteral("--format"), QStringLiteral("--output")}, {}},
     0,
     0,
     exportCommand},
    {"check",
     "twsnip check [BLOCK...] [--json]",
     "find the problems the insertion would meet in blocks",
     "Checks the named blocks, or every block of the library, for every problem that inserting\n"
     "it would raise or silently do wrong: a bad placeholder selector, an unclosed \"<#\", a\n"
     "template over 32,767 characters, a parameter used without a name, a named parameter never\n"
     "used, a missing description, a block hidden from the Insert Code list, and more. Exit\n"
     "status 1 when anything is found. With --json, an array of the blocks with findings; a\n"
     "finding the insertion stops at has the number of its error prompt in \"error\".\n",
     {{QStringLiteral("--json")}, {}, {}},
     0,
     -1,
     checkCommand},
    {"copy",
     "twsnip copy FROM TO",
     "copy a whole library into a new one, between folders and servers",
     "Copies every block of the library FROM, hidden ones included, into a new library TO,\n"
     "keeping every field and every block's id (so that what the add-in remembers by id stays\n"
     "true). FROM and TO are each a folder (the library twsnip32.mdb in it) or a PostgreSQL\n"
     "URI (postgresql://[user@]host[:port]/dbname, postgresql://?service=NAME). TO must not\n"
     "hold a library yet: a folder without twsnip32.mdb, or a database without the table\n"
     "CodeBlocks (created on the server when it does not exist); else nothing is changed.\n"
     "The copy is made in one transaction: when anything fails, TO holds no library. Blocks\n"
     "added to TO later get ids above the copied ones. --library is not used.\n",
     {},
     2,
     2,
     copyCommand},
    {"lsp",
     "twsnip lsp",
     "serve the library to editors as a language server",
     "Speaks the Language Server Protocol on standard input and output, for an editor that\n"
     "starts it: completion offers the blocks that the Insert Code dialog lists, matched with\n"
     "the ranking of list --search against the word before the cursor, each inserted filled\n"
     "with its remembered values (as the editor's snippet where it takes snippets, <#9#> the\n"
     "document's module name). After an accepted completion, the next save of the document\n"
     "remembers the values typed into the block, as the parameters dialog does, when the text\n"
     "there still reads as the block in exactly one way. Messages for the user go to the\n"
     "editor; standard error has the rest. See docs/editors.md for editors' settings.\n",
     {{}, {}, {}},
     0,
     0,
     lspCommand},
    {"help", "twsnip help [COMMAND]", "show this help, or a command's", "", {}, 0, 1, nullptr},
};

const QString kGeneralHelp = QStringLiteral(
    "Usage: twsnip [--library FOLDER|URI] COMMAND [ARGUMENTS]\n"
    "       twsnip --version\n\n"
    "Works on the code block library of Tarrowind Snipvault: the one the add-in's settings name\n"
    "(its Options dialog), or the one in FOLDER, or a team library on a PostgreSQL server named\n"
    "by its URI (postgresql://[user@]host[:port]/dbname, postgresql://?service=NAME).\n\n"
    "Commands:\n");

// Built from the table at each call, so a new row shows up without a change here.
QString generalHelp()
{
    QString text = kGeneralHelp;
    // The width -6 pads names on the right to six characters, the length of "import" and "export";
    // a longer name would push its summary out of the column.
    for (const Command &command : kCommands)
        text += QStringLiteral("  %1 %2\n")
                    .arg(QString::fromUtf8(command.name), -6)
                    .arg(QString::fromUtf8(command.summary));
    text += QStringLiteral("\nSee 'twsnip help COMMAND' for a command's options, and man twsnip.\n"
                           "Exit status: 0 done, 1 an error (said on standard error), 2 bad "
                           "usage.\n");
    return text;
}

// The match is exact and minds case. The pointer is into the static table, so it stays valid and
// is not to be freed; null means there is no such command.
const Command *findCommand(const QString &name)
{
    for (const Command &command : kCommands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

// Bad usage has status 2, which sets it apart from the 1 of a command that ran and failed.
Outcome usageError(const QString &text)
{
    return {2, {}, QStringLiteral("twsnip: %1\nSee 'twsnip help'.\n").arg(text)};
}

// Serves both "twsnip help COMMAND" and "twsnip COMMAND --help", for which run() passes the
// command's name as the operand. Without an operand it gives the general help.
Outcome help(const CommandLine &line)
{
    if (line.operands.isEmpty())
        return succeeded(generalHelp());
    const Command *about = findCommand(line.operands.front());
    if (!about)
        return usageError(QStringLiteral("no help on '%1'").arg(line.operands.front()));
    return succeeded(QStringLiteral("Usage: %1\n\n%2")
                         .arg(QString::fromUtf8(about->usage), QString::fromUtf8(about->details)));
}

} // namespace

// Status 0 can still come with error text: importCommand passes its warnings this way.
Outcome succeeded(QString out, QString err)
{
    return {0, std::move(out), std::move(err)};
}

// Adds the "twsnip: " in front and the line end, so messages come without them. `out` lets a
// failure still print something, such as the empty array of list --json.
Outcome failed(const QString &message, QString out)
{
    // Messages can hold text from files and the library, so control characters are escaped here
    // for all callers; line ends are kept because a message may have several lines.
    return {1, std::move(out), QStringLiteral("twsnip: %1\n").arg(shownText(message, true))};
}

// Opens the library, runs `work` on it and closes over every error but bad usage, so a handler can
// throw from anywhere inside.
Outcome withLibrary(const Invocation &run, const std::function<Outcome(SnipLibrary &)> &work)
{
    try {
        // Opened within the try, so that a library that cannot be opened is reported like any
        // other failure. It lives only until `work` returns, and the Outcome must not refer to it.
        SnipLibrary library(libraryPath(run.libraryFolder));
        return work(library);
    } catch (const UsageError &) {
        // Without this clause the one below would turn bad usage into status 1.
        throw; // said as bad usage
    } catch (...) {
        // caughtError() takes no argument and works on the exception being handled, so it must be
        // called inside the catch.
        return failed(caughtError().description());
    }
}

// The entry point for all commands. The checks go from general to particular: --library, the calls
// without a command, the command's name, its help, then its options and operands.
Outcome run(const QStringList &arguments, const Console &console)
{
    std::optional<QString> folder;
    QStringList words;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // --library is taken out before anything else, so it can stand before or after the
        // command; when it is given more than once, the last one counts.
        if (arguments[i] == QLatin1String("--library")) {
            if (i + 1 >= arguments.size())
                return usageError(QStringLiteral("--library needs a folder"));
            // The index moves on to the value, so that the loop does not take it for a command or
            // operand.
            folder = arguments[++i];
        } else if (arguments[i].startsWith(QLatin1String("--library="))) {
            // 10 is the length of "--library=", so "--library=/data" gives "/data".
            folder = arguments[i].mid(10);
        } else {
            words.append(arguments[i]);
        }
    }
    // A call with no command is bad usage: the same help as --help gives, but as error text and
    // with status 2.
    if (words.isEmpty())
        return {2, {}, generalHelp()};
    if (words.front() == QLatin1String("--help") || words.front() == QLatin1String("-h"))
        return succeeded(generalHelp());
    if (words.front() == QLatin1String("--version"))
        return succeeded(QStringLiteral("twsnip %1\n").arg(QStringLiteral(TW_VERSION)));

    // Taking the name out leaves only the command's own arguments for the parser.
    const QString name = words.takeFirst();
    const Command *command = findCommand(name);
    if (!command) {
        // A leading dash means an option came where the command was expected, which gets a message
        // of its own.
        return usageError(name.startsWith(u'-')
                              ? QStringLiteral("unknown option '%1'").arg(name)
                              : QStringLiteral("'%1' is not a twsnip command").arg(name));
    }
    // Looked for before parsing, so that the help appears even when the other arguments would be
    // refused.
    if (words.contains(QStringLiteral("--help")) || words.contains(QStringLiteral("-h")))
        return help(CommandLine{{name}, {}, {}});
    // Catches UsageError both from the parser and from the handler, such as importCommand's for an
    // unknown format. Other exceptions are not caught here; withLibrary() deals with those raised
    // in its work.
    try {
        const CommandLine line = CommandLine::parse(words, command->options, name);
        const qsizetype operands = line.operands.size();
        // A maximum of -1 skips the upper check: import, with 1 and -1, refuses no operands but
        // takes five, while show, with 1 and 1, refuses two.
        if (operands < command->minOperands ||
            (command->maxOperands >= 0 && operands > command->maxOperands))
            return usageError(QStringLiteral("usage: %1").arg(QString::fromUtf8(command->usage)));
        // Reached for "twsnip help", whose operand limit of 0 to 1 has just been checked.
        if (!command->handler)
            return help(line);
        return command->handler(Invocation{folder, line, console});
    } catch (const UsageError &error) {
        return usageError(error.message);
    }
}

} // namespace tw::snip
