/*
 * Tests the catalogue reader. Describe flattens a parsed catalogue into one line per group so that
 * each case can compare the whole result at once. The cases cover the parse rules ('#', '$' and
 * '&' texts, '.' closing a group, word limits and path characters ending the reading), then
 * lookups by item, chosen item and group key, then loading a named text file from a folder.
 */
#include "app/project/modulecatalog.h"

#include "testsupport/testsupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A catalogue written as one line per group: "hash|dollar|item&amp item ...".
std::vector<std::string> Describe(const ModuleCatalog& c)
{
    std::vector<std::string> out;
    for (int32_t g = 0; g < c.GroupCount(); ++g) {
        const CatalogGroup* group = c.GetGroup(g);
        // A group becomes "hash|dollar|", followed by each item name and its "&text" if it has
        // one, each with a trailing space. An empty group therefore reads "||".
        std::string line = group->hashText + "|" + group->dollarText + "|";
        for (const CatalogItem& item : group->items) {
            line += item.name;
            if (!item.ampersandText.empty())
                line += "&" + item.ampersandText;
            line += " ";
        }
        out.push_back(line);
    }
    return out;
}

struct CatalogCase {
    const char* what;
    std::string text;
    std::string title;
    std::vector<std::string> groups;
};

TEST(ModuleCatalog, ParsesGroupsAndItems)
{
    const std::string longWord(256, 'w');
    // When reading stops, or text comes after the last '.', an open group remains, so "Title a b .
    // c" leaves an empty second group. A 256-character word, or an item name holding a slash or a
    // backslash, ends the reading in the same way. A word of 255 characters is still kept.
    const CatalogCase cases[] = {
        {"one group with every text", "Actors korvane &x #g $k .", "Actors", {"g|k|korvane&x "}},
        {"unclosed group drops its pending item", "Title a b . c", "Title", {"||a b ", "||"}},
        {"title only", "Title", "Title", {}},
        {"empty file", "", "", {}},
        {"dot with no open group does nothing", "Title . a .", "Title", {"||a "}},
        {"two groups, CRLF", "T\r\na\r\n.\r\nb\r\nc\r\n.\r\n", "T", {"||a ", "||b c "}},
        {"ampersand before any item is ignored", "T &x a .", "T", {"||a "}},
        {"over-long word ends the reading", "T a . b " + longWord + " c .", "T", {"||a ", "||"}},
        {"255-character word is kept",
         "T " + std::string(255, 'n') + " .",
         "T",
         {"||" + std::string(255, 'n') + " "}},
        {"item name with a slash ends the reading", "T a . ../x b .", "T", {"||a ", "||"}},
        {"item name with a backslash ends the reading", "T a\\b .", "T", {"||"}},
        {"texts may hold anything", "T $_i_attach_a/b #.. a .", "T", {"..|_i_attach_a/b|a "}},
    };
    for (const auto& c : cases) {
        ModuleCatalog catalog;
        catalog.Parse(c.text);
        EXPECT_EQ(catalog.Title(), c.title) << c.what;
        EXPECT_EQ(Describe(catalog), c.groups) << c.what;
    }
}

TEST(ModuleCatalog, FindsItemsAndGroups)
{
    ModuleCatalog c;
    c.Parse("Actors $Dancers a korvane . $rappers b KORVANE c .");
    ASSERT_EQ(c.GroupCount(), 2);
    // Item lookup ignores case, so "KORVANE" finds "korvane" at index 1, and a missing name gives
    // -1.
    EXPECT_EQ(c.GetGroup(0)->FindItem("KORVANE"), 1);
    EXPECT_EQ(c.GetGroup(0)->FindItem("zz"), -1);
    EXPECT_EQ(c.FindGroupOfItem("korvane", false), 0);
    // When only chosen items count, a group matches only if its chosen item has the name. Group 0
    // defaults to index 0 ("a"), and group 1 matches once its chosen index is set to 1
    // ("KORVANE").
    EXPECT_EQ(c.FindGroupOfItem("korvane", true), -1) << "group 0 chose item a";
    c.GetGroup(1)->chosen = 1;
    EXPECT_EQ(c.FindGroupOfItem("korvane", true), 1);
    // Group keys are the '$' texts compared without case. Indexes below zero or past the end give
    // nullptr.
    EXPECT_EQ(c.FindGroupByKey("DANCERS"), c.GetGroup(0));
    EXPECT_EQ(c.FindGroupByKey("nobody"), nullptr);
    EXPECT_EQ(c.GetGroup(2), nullptr);
    EXPECT_EQ(c.GetGroup(-1), nullptr);
    EXPECT_EQ(c.GetGroup(1)->GetChosenItemName(), "KORVANE");
    c.GetGroup(1)->chosen = 7;
    EXPECT_EQ(c.GetGroup(1)->GetChosenItemName(), "") << "a chosen index out of range names nothing";
    EXPECT_EQ(CatalogGroup{}.GetChosenItemName(), "");
}

TEST(ModuleCatalog, LoadsFromTheProjectFolder)
{
    zmtest::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "modules/korvane");
    zmtest::WriteText(dir / "modules/korvane/locations.txt", "Locations $loc warehouse2 desert_sp .\n");
    ModuleCatalog c;
    c.Parse("Old a .");
    // Loading reads "<name>.txt" from the folder and replaces what was parsed before, so the "Old"
    // group is gone.
    EXPECT_TRUE(c.Load(dir / "modules/korvane", "locations"));
    ASSERT_EQ(c.GroupCount(), 1);
    EXPECT_EQ(c.GetGroup(0)->items.size(), 2u);
    // A missing file returns false and also empties the catalogue.
    EXPECT_FALSE(c.Load(dir / "modules/korvane", "props"));
    EXPECT_EQ(c.GroupCount(), 0) << "a missing catalogue leaves it empty";
}

} // namespace
