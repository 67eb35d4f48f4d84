// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CommandTable.h"
#include "library/SpellFilter.h"

#include <QCommandLineParser>
#include <QStringList>

#include <optional>

class CardsModule;
class QCoreApplication;
class QTextStream;

// tw-library's command line, parsed against the command table: the options
// and the Commands block of --help come from the table, and so does the check
// of which options go with which command.
class CommandLine {
public:
    // Parses arguments, the program's name first, as given on the command line.
    explicit CommandLine(const QStringList& arguments);

    // The command named first, or nullptr when none or an unknown one is.
    const Command* Chosen() const;
    // Why the command line cannot be run, as its usage error says: no command,
    // an option of other commands (the first of them the table names), an
    // unknown command or a wrong number of FILEs. Nothing when it can be run.
    std::optional<QString> Misuse() const;
    // Leaves --help, --version and a malformed option to QCommandLineParser
    // (which exits), reports a misuse, or loads the settings and runs the
    // chosen command. The exit status.
    int Run(QCoreApplication& app, CardsModule& cards, QTextStream& out, QTextStream& err);

    bool IsSet(Option option) const;
    QString Value(Option option) const;
    // The option's value when it is given (even empty), otherwise fallback.
    QString Value(Option option, const QString& fallback) const;
    QStringList Values(Option option) const;
    QStringList Files() const;
    // The FILTERS options as one filter; Filtered says whether any is given.
    SpellFilter Filter() const;
    bool Filtered() const;

    // The application description of --help: the Commands block from the
    // table between the fixed paragraphs.
    static QString Description();
    // Reports a usage error on err with the pointer to --help; returns 2.
    static int Refuse(QTextStream& err, const QString& message);

private:
    std::optional<QString> MisplacedOption() const;

    QCommandLineParser m_parser;
};
