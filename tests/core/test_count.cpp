// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/CountConversion.h"
#include "exchange/FieldSplitter.h"
#include "model/TW_Error.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

namespace {

// One row of the table: the text ConvertCount gets, and either the number it must return or, with
// value empty, the TW_Error number it must throw. PrintTo makes gtest show a failing row as its
// quoted text.
struct CountCase {
    friend void PrintTo(const CountCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }
    const char* text;
    std::optional<std::int32_t> value;  // none: the error number below
    std::int32_t error = 0;
};

class CountConversion : public ::testing::TestWithParam<CountCase> {};

// A row with a value must convert to exactly that value. A row without one must throw a TW_Error
// with the listed number; getting past the call means the text was accepted.
TEST_P(CountConversion, ConvertsOrFails) {
    const CountCase& c = GetParam();
    if (c.value) {
        EXPECT_EQ(ConvertCount(QString::fromUtf8(c.text)), *c.value) << c.text;
        return;
    }
    try {
        ConvertCount(QString::fromUtf8(c.text));
        FAIL() << "accepted " << c.text;
    } catch (const TW_Error& e) {
        EXPECT_EQ(e.Number(), c.error) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, CountConversion,
    ::testing::Values(CountCase{"2", 2}, CountCase{"  3  ", 3}, CountCase{"+4", 4},
                      CountCase{"-1", -1}, CountCase{"0", 0}, CountCase{"007", 7},
                      CountCase{"2.5", 2}, CountCase{"3.5", 4}, CountCase{"2.51", 3},
                      CountCase{"2.4999", 2}, CountCase{"-2.5", -2}, CountCase{"-3.5", -4},
                      CountCase{"0.5", 0}, CountCase{"1.", 1}, CountCase{".5", 0},
                      CountCase{"2147483647", 2147483647}, CountCase{"-2147483648", INT32_MIN},
                      CountCase{"2147483646.5", 2147483646},
                      CountCase{"2147483647.5", std::nullopt, TW_Error::Overflow},
                      CountCase{"2147483648", std::nullopt, TW_Error::Overflow},
                      CountCase{"-2147483649", std::nullopt, TW_Error::Overflow},
                      CountCase{"99999999999999999999999", std::nullopt, TW_Error::Overflow},
                      CountCase{"", std::nullopt, TW_Error::TypeMismatch},
                      CountCase{"   ", std::nullopt, TW_Error::TypeMismatch},
                      CountCase{"abc", std::nullopt, TW_Error::TypeMismatch},
                      CountCase{"1 2", std::nullopt, TW_Error::TypeMismatch},
                      CountCase{"1e3", std::nullopt, TW_Error::TypeMismatch},
                      CountCase{"\t2", std::nullopt, TW_Error::TypeMismatch},
                      CountCase{"+", std::nullopt, TW_Error::TypeMismatch},
                      CountCase{".", std::nullopt, TW_Error::TypeMismatch},
                      CountCase{"--1", std::nullopt, TW_Error::TypeMismatch},
                      CountCase{"2 spells", std::nullopt, TW_Error::TypeMismatch}));

struct SplitCase {
    friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }
    const char* line;
    QStringList fields;
};

class Separators : public ::testing::TestWithParam<SplitCase> {};

// The text and byte versions of SplitFields must cut alike. Each "||" separates, scanning from the
// left, so in "a|||b" the first two bars separate and the third stays as text, giving "a" and
// "|b".
TEST_P(Separators, CutFromTheLeftWithoutOverlap) {
    const SplitCase& c = GetParam();
    const QString text = QString::fromUtf8(c.line);
    const QByteArray bytes(c.line);
    FieldList chars;
    ByteFieldList raw;
    SplitFields(text, u'|', chars);
    SplitFields(bytes, '|', raw);
    QStringList fromChars;
    QStringList fromBytes;
    for (QStringView f : chars) fromChars.append(f.toString());
    for (QByteArrayView f : raw) fromBytes.append(QString::fromUtf8(f));
    EXPECT_EQ(fromChars, c.fields) << c.line;
    EXPECT_EQ(fromBytes, c.fields) << c.line;
}

// An empty line gives no fields, a lone bar is text, and a separator at the end leaves an empty
// last field.
INSTANTIATE_TEST_SUITE_P(
    Table, Separators,
    ::testing::Values(SplitCase{"", {}}, SplitCase{"a", {"a"}}, SplitCase{"a||b", {"a", "b"}},
                      SplitCase{"a|||b", {"a", "|b"}}, SplitCase{"a||||b", {"a", "", "b"}},
                      SplitCase{"||", {"", ""}}, SplitCase{"|", {"|"}}, SplitCase{"a|b", {"a|b"}},
                      SplitCase{"a||", {"a", ""}}, SplitCase{"|||", {"", "|"}}));

}  // namespace
