// SPDX-License-Identifier: GPL-3.0-or-later
// The one conversion of a failure into the program's error, under the rules the
// boundaries use: what each keeps of a TW_Error, of an engine failure and of
// anything else.
#include "library/EngineFailuresAsErrors.h"
#include "library/engine/DbError.h"
#include "model/ErrorConversion.h"

#include <QString>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// One conversion to check. The failure is held as an exception_ptr so that a TW_Error, an engine
// failure, a standard exception, a non-exception and null can share one table. Each row also holds
// the rule applied and the number, source and description ProgramError must give.
struct ConversionCase {
    const char* title;
    std::exception_ptr failure;
    ErrorConversion rule;
    std::int32_t number;
    QString source;
    QString description;
};

// The leading and trailing blanks show whether a case trimmed the description.
const QString Blanked = QStringLiteral("  no space left ");

// A TW_Error keeps its own number and source, even an empty source; the rule's source only fills
// in for other failures. Without engineCode an engine failure becomes ObjectError, and with it the
// engine's code is the number. A refusal or a told failure from the engine layer keeps its number
// and words, with source TW_Library, whatever the rule. A failed allocation is ObjectError even
// when engineCode is set.
const ConversionCase Cases[] = {
    {.title = "a TW_Error is kept whole",
     .failure = std::make_exception_ptr(TW_Error(53, "OpenSpellFile", Blanked)),
     .rule = {.source = "TW_Library", .engineCode = true},
     .number = 53,
     .source = "OpenSpellFile",
     .description = Blanked},
    {.title = "a TW_Error without a source keeps none",
     .failure = std::make_exception_ptr(TW_Error(91, QString(), "No spell is selected.")),
     .rule = {.source = "ShowFile"},
     .number = 91,
     .source = QString(),
     .description = "No spell is selected."},
    {.title = "trimmed, also a TW_Error's own words",
     .failure = std::make_exception_ptr(TW_Error(70, "TW_Library", Blanked)),
     .rule = {.trimmed = true},
     .number = 70,
     .source = "TW_Library",
     .description = "no space left"},
    {.title = "an engine failure is ObjectError where its code is not kept",
     .failure = std::make_exception_ptr(DbError(DbError::Busy, "database is locked")),
     .rule = {.source = "TW_Library"},
     .number = TW_Error::ObjectError,
     .source = "TW_Library",
     .description = "database is locked"},
    {.title = "an engine failure keeps its code where the rule says",
     .failure = std::make_exception_ptr(DbError(DbError::Full, "database or disk is full")),
     .rule = {.engineCode = true},
     .number = DbError::Full,
     .source = QString(),
     .description = "database or disk is full"},
    {.title = "a damaged library is named as the engine failure describes it",
     .failure = std::make_exception_ptr(DbError(DbError::NotADatabase, "file is not a database")),
     .rule = {.engineCode = true},
     .number = DbError::NotADatabase,
     .source = QString(),
     .description = "The spell library is damaged (file is not a database)."},
    {.title = "an engine layer's refusal keeps its number and words, whatever the rule",
     .failure = std::make_exception_ptr(DbError::Refused(TW_Error::FileNotFound, Blanked)),
     .rule = {.source = "ShowFile"},
     .number = TW_Error::FileNotFound,
     .source = "TW_Library",
     .description = Blanked},
    {.title = "an engine failure the engine layer told keeps its code and words",
     .failure = std::make_exception_ptr(
         DbError::Told(DbError::NotADatabase, "\"x.mdb\" is an empty file, not a spell library.")),
     .rule = {.source = "ImportSpells", .trimmed = true},
     .number = DbError::NotADatabase,
     .source = "TW_Library",
     .description = "\"x.mdb\" is an empty file, not a spell library."},
    {.title = "a failed allocation",
     .failure = std::make_exception_ptr(std::bad_alloc()),
     .rule = {.source = "AddItem", .engineCode = true},
     .number = TW_Error::ObjectError,
     .source = "AddItem",
     .description = "Out of memory"},
    {.title = "any other exception by its text",
     .failure = std::make_exception_ptr(std::runtime_error(" Maëlle's disk ")),
     .rule = {.source = "Show", .trimmed = true},
     .number = TW_Error::ObjectError,
     .source = "Show",
     .description = "Maëlle's disk"},
    {.title = "something that is not an exception",
     .failure = std::make_exception_ptr(42),
     .rule = {.source = "ShowFile"},
     .number = TW_Error::ObjectError,
     .source = "ShowFile",
     .description = "Unexpected failure"},
    {.title = "no failure at all",
     .failure = nullptr,
     .rule = {.source = "Show"},
     .number = TW_Error::ObjectError,
     .source = "Show",
     .description = "Unexpected failure"},
};

// Strings are compared as std::string so that a mismatch prints readable text, and SCOPED_TRACE
// names the case it came from.
TEST(ErrorConversion, EachRuleKeepsWhatItSays) {
    for (const ConversionCase& c : Cases) {
        SCOPED_TRACE(c.title);
        const TW_Error error = ProgramError(c.failure, c.rule);
        EXPECT_EQ(error.Number(), c.number);
        EXPECT_EQ(error.Source().toStdString(), c.source.toStdString());
        EXPECT_EQ(error.Description().toStdString(), c.description.toStdString());
    }
}

// An engine code kept as the number may equal one of the program's numbers,
// which scripts see unchanged; the program still tells them apart.
TEST(ErrorConversion, AnEngineCodeIsNotTheProgramsNumberOfTheSameValue) {
    // The engine's Full code, kept as the number, equals TypeMismatch's number. Is still tells the
    // two apart, so a check by kind does not take a full disk for a type mismatch.
    const TW_Error mismatch(TW_Error::TypeMismatch, QString(), "Type mismatch");
    const TW_Error full = ProgramError(DbError(DbError::Full, "database or disk is full"),
                                       {.source = "ImportSpells", .engineCode = true});
    EXPECT_EQ(full.Number(), mismatch.Number());
    EXPECT_TRUE(mismatch.Is(TW_Error::TypeMismatch));
    EXPECT_FALSE(full.Is(TW_Error::TypeMismatch));

    // The library's one conversion, and the words a caller puts around it, keep the scale.
    try {
        // The lambda's int return type lets EngineFailuresAsErrors take a callable that only
        // throws. A told CannotOpen converts with its code, which equals OutOfStringSpace, and
        // with source TW_Library. Neither that error nor a copy given new words by WithDescription
        // counts as OutOfStringSpace.
        EngineFailuresAsErrors([]() -> int { throw DbError::Told(DbError::CannotOpen, "gone"); });
        ADD_FAILURE() << "nothing was raised";
    } catch (const TW_Error& cannotOpen) {
        EXPECT_EQ(cannotOpen.Number(), TW_Error::OutOfStringSpace);
        EXPECT_EQ(cannotOpen.Source().toStdString(), "TW_Library");
        EXPECT_FALSE(cannotOpen.Is(TW_Error::OutOfStringSpace));
        EXPECT_FALSE(
            cannotOpen.WithDescription("Copying stopped: gone").Is(TW_Error::OutOfStringSpace));
    }
    // A refusal built from a program number still is that number by Is, even under engineCode and
    // trimming.
    const TW_Error refused = ProgramError(DbError::Refused(TW_Error::PermissionDenied, " no "),
                                          {.engineCode = true, .trimmed = true});
    EXPECT_TRUE(refused.Is(TW_Error::PermissionDenied));
}

// A refusal a caller answers is told by its kind, which conversion keeps, and
// never by words or source.
TEST(ErrorConversion, ARefusalKeepsItsKind) {
    // This constructor marks the error as a LossyText refusal. Trimming changes its words but not
    // its kind, while the same number, source and words built without the kind give Refusal::None.
    const TW_Error lossy(TW_Error::Refusal::LossyText, TW_Error::InvalidPropertyValue, "Export",
                         " Spell \"A\", field range: holds \"|\". ");
    const TW_Error converted = ProgramError(lossy, {.source = "Show", .trimmed = true});
    EXPECT_EQ(converted.Refused(), TW_Error::Refusal::LossyText);
    EXPECT_EQ(converted.Description().toStdString(), "Spell \"A\", field range: holds \"|\".");
    const TW_Error plain(TW_Error::InvalidPropertyValue, "Export", lossy.Description());
    EXPECT_EQ(plain.Refused(), TW_Error::Refusal::None);
}

// A failure caught as what it is converts as the same failure in flight.
TEST(ErrorConversion, ACaughtFailureConvertsAsTheOneInFlight) {
    // ProgramError takes a caught failure directly or as an exception_ptr, and both give the same
    // number and message. The message is the rule's source, a colon and the description.
    const DbError engine(DbError::Constraint, "UNIQUE constraint failed");
    const ErrorConversion rule{.source = "ImportSpells", .engineCode = true};
    const TW_Error caught = ProgramError(engine, rule);
    const TW_Error inFlight = ProgramError(std::make_exception_ptr(engine), rule);
    EXPECT_EQ(caught.Number(), DbError::Constraint);
    EXPECT_EQ(inFlight.Number(), caught.Number());
    EXPECT_EQ(inFlight.Message(), caught.Message());
    EXPECT_EQ(caught.Message().toStdString(), "ImportSpells: UNIQUE constraint failed");
}

}  // namespace
