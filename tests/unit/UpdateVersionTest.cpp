/*
 * Checks Ltc::isNewerVersion against the program version case by case. Parts compare as numbers,
 * so "10.0" beats "2.6.21". A trailing zero part or a "-beta" suffix changes nothing. Malformed
 * strings such as "v3.0" or "2..7" never count as newer.
 */
#include "update/UpdateVersion.h"

#include <gtest/gtest.h>

TEST (UpdateVersion, NewerThanTheProgramPartByPart)
{
    // Every expected answer in the table is relative to this exact version, so the cases only hold
    // while it reads 2.6.21.
    ASSERT_EQ (Ltc::programVersion(), "2.6.21");

    struct Case { const char* latest; bool newer; };
    const Case cases[] = {
        { "2.6.22", true }, { "2.7", true }, { "3", true }, { "10.0", true }, { "2.6.21.1", true }, { "2.6.22-beta", true },
        { "2.6.21", false }, { "2.6.21.0", false }, { "2.6.3", false }, { "v3.0", false }, { "2.6.21-beta", false },
        { "2..7", false }, { "", false }, { " 2.6. +22", true }, { "2.6.-22", false },
        // Parts beyond int stop at its ends instead of overflowing into a wrong answer.
        { "2.6.99999999999999999999", true }, { "2.6.-99999999999999999999", false }, { "99999999999999999999", true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (Ltc::isNewerVersion (c.latest, Ltc::programVersion()), c.newer) << '"' << c.latest << '"';
}
