/*
 * Checks ozmToken. Set cleans a raw name by dropping surrounding spaces and quotes, a leading &
 * and trailing punctuation; it keeps "NULL" when nothing is left and no text when the source is
 * null. GetByteSum adds the text's bytes as signed chars. Set must also cope with a source that
 * points into the token's own text.
 */
#include "engine/core/ozmtoken.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Token, SetCleansNames)
{
    struct Case {
        const char* source;
        const char* text;
    } cases[] = {
        {"Frame01", "Frame01"},
        {"  \"Bip01 Head\";", "Bip01 Head"},
        {"};", "NULL"},
        {"&Material", "Material"},
        {"", "NULL"},
        {"   ", "NULL"},
        {"\"\"", "NULL"},
        {"name[]=,", "name"},
        {"a b ", "a b"},
        {"{x}", "{x"},
        {"&\" &name\"", "name"},
    };
    for (const auto& c : cases) {
        ozmToken token;
        token.Set(c.source);
        ASSERT_NE(token.GetText(), nullptr) << c.source;
        EXPECT_STREQ(token.GetText(), c.text) << "source [" << c.source << "]";
    }
}

TEST(Token, ByteSumOfSignedBytes)
{
    ozmToken token("AB");
    EXPECT_EQ(token.GetByteSum(), 65 + 66);
    token.Set("a\xC8"); // 200 counts as -56
    EXPECT_EQ(token.GetByteSum(), 97 - 56);
    token.Set("};");
    EXPECT_STREQ(token.GetText(), "NULL");
    EXPECT_EQ(token.GetByteSum(), 0) << "the NULL of an empty name sums to 0";
}

TEST(Token, NullSourceLeavesNoText)
{
    ozmToken token("x");
    token.Set(nullptr);
    EXPECT_EQ(token.GetText(), nullptr);
    EXPECT_EQ(token.GetByteSum(), 0);
}

TEST(Token, SettingFromItsOwnTextKeepsIt)
{
    ozmToken token("\"long name\"");
    token.Set(token.GetText());
    EXPECT_STREQ(token.GetText(), "long name");
    token.Set(token.GetText() + 5); // a pointer into the old text
    EXPECT_STREQ(token.GetText(), "name");
    EXPECT_EQ(token.GetByteSum(), ozmToken::ByteSum("name"));
}

} // namespace
