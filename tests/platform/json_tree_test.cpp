// The scene files' JSON reader against the JSON library it stands in for: every text one
// takes the other takes, to the same values; what it refuses goes to the library for the
// message.
#include "json_tree_same.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using scene_data::JsonTree;

constexpr int kDepth = 64;
constexpr size_t kValues = 2000000;

TEST(JsonTree, ReadsWhatTheLibraryReadsToTheSameValues) {
    const std::string texts[] = {
        R"({"objects": [{"name": "A", "position": [1, -2.5, 3e2], "active": true}]})",
        "[0, -0, 0.0, -0.0, 1E3, 2.5e-3, 1e+2, 123456789.123456789]",
        // Integers: unsigned without a sign, signed with one, floating point past 64 bits.
        "[18446744073709551615, 18446744073709551616, -9223372036854775808]",
        "[-9223372036854775809, 123456789012345678901234567890, -1]",
        // Nineteen digits, read as they are scanned; a number that ends the text.
        "[9999999999999999999, -9999999999999999999, 1000000000000000000]", "7",
        "[1e-400, 4.9e-324, 1.7976931348623157e308]", // underflow reads as the library's 0
        // Around where a number is one integer and a power of ten, both exact as doubles.
        "[9007199254740992.0, 9007199254740993.0, 9007199254740992e1, 1e22, 1e23, 1.5e-22, 5e-23]",
        "[0.1, 0.3, 26.6, -44.8, 2e4, 546e7, 1234567890123456789.0, 12345678901234567890e-5]",
        "[-0.0e7, 0.000000000000000001, 0.0000000000000000001, 1.0000000000000000001, 0e999]",
        "[2.2250738585072014e-308, 1E-0, 1234567890123456789e-3, 4503599627370497.5]",
        // Containers of one depth side by side, their entries read in turn.
        R"([[1, [2, 3]], {"a": [4, {"b": []}], "c": {}}, [[[]], 5], {"d": {"e": [6, 7]}}])",
        R"(["\"\\\/\b\f\n\r\t", "\u00e9\u4e2d", "\ud83d\ude00", "a\u0000b", ""])",
        "[\"\xc3\xa9\", \"\xe4\xb8\xad\", \"\xf0\x9f\x98\x80\", \"\x7f\"]",
        "\xEF\xBB\xBF {\"bom\": null}", " \t\r\n[ [ ] , { } , [[[\"deep\"]]] ] \n",
        R"({"a": 1, "\u0061": 2, "b": {"a": [], "\u0062": false}})", // the library keeps the last
        R"({"x": [1, 2], "y": {"z": 0}, "\u0078": {"w": [3]}, "v": [4]})",
        R"({"o": {"p": 1, "\u0070": [2]}, "\u006f": {"q": true}, "r": {"\u0070": 3}})",
        "\"a lone string\"", "false",
        std::string("{\"ends\": 1} \0 [what follows a NUL", 33), // the library stops there
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        JsonTree tree;
        ASSERT_TRUE(tree.parse(text, kDepth, kValues));
        EXPECT_TRUE(sameAsLibrary(tree.root(), nlohmann::json::parse(text)));
    }
}

TEST(JsonTree, RefusesWhatTheLibraryRefuses) {
    const std::string texts[] = {
        "",
        " ",
        "01",
        "1.",
        "-",
        "+1",
        ".5",
        "1e",
        "1e+",
        "[1,]",
        "{\"a\":1,}",
        "{,}",
        "[,1]",
        "tru",
        "nul",
        "[1 2]",
        "{\"a\" 1}",
        "{1: 2}",
        "[1] x",
        "[1]]",
        "{\"a\":1}}",
        "\"open",
        "\"\x01\"",
        "\"\\x\"",
        "\"\\u12\"",
        "\"\\ud800\"",
        "\"\\ud800\\u0041\"",
        "\"\\udc00\"",
        "\"\xc0\xaf\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xe4\xb8\"",
        "\"\x80\"",
        "\xEF\xBB",
        "1e400",
        "-1e400",
        "[1] // note",
        "\"tab\there\"",
        "[nan]",
        "[Infinity]",
        std::string("[1\0]", 4),
        std::string("\"a\0\"", 4), // a NUL in a string, where a scan stops
        "\"ends in a backslash\\",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        JsonTree tree;
        EXPECT_FALSE(tree.parse(text, kDepth, kValues));
        EXPECT_FALSE(nlohmann::json::accept(text));
    }
}

// What a scene file may not be though the library would read it.
TEST(JsonTree, RefusesAKeyWrittenTwiceAndTextsBeyondTheLimits) {
    const std::string nested64 = std::string(64, '[') + std::string(64, ']');
    const std::string nested65 = std::string(65, '[') + std::string(65, ']');
    const struct {
        std::string text;
        size_t values;
        bool read;
    } cases[] = {
        {R"({"a": 1, "b": {"a": 2}})", kValues, true},
        {R"({"a": 1, "b": 2, "a": 3})", kValues, false},
        {R"([{"k": 1}, {"x": {"k": 1, "k": 1}}])", kValues, false},
        // Names before the first escape count as much as those after it.
        {R"({"a": 1, "b": 2, "\u0063": 3, "a": 4})", kValues, false},
        {R"({"\u0061": {"k": 1, "\u006b": 2}, "x": 1, "x": 2})", kValues, false},
        {R"({"\u0061": {"x": 1}, "x": 2})", kValues, true},
        {nested64, kValues, true},
        {nested65, kValues, false},
        {"[1, 2, 3, 4, 5]", 5, true}, // a container and four commas
        {"[1, 2, 3, 4, 5, 6]", 5, false},
        // After a NUL the library reads no more, but the whole text is still checked.
        {std::string("[1]\0{\"b\": 1, \"b\": 2}", 20), kValues, false},
        {std::string("[1]\0[[[[[[", 10), 5, false},
        {std::string("[1]\0[[[[", 8), 5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        JsonTree tree;
        EXPECT_EQ(tree.parse(c.text, kDepth, c.values), c.read);
        EXPECT_TRUE(nlohmann::json::accept(c.text));
    }
    // Many keys, each once, and one of them again.
    std::string many = "{";
    for (int i = 0; i < 200; ++i)
        many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    JsonTree tree;
    EXPECT_TRUE(tree.parse(many + "}", kDepth, kValues));
    EXPECT_FALSE(tree.parse(many + ",\"k7\":0}", kDepth, kValues));
}

} // namespace

// Only an object's members have names: an array, whose first entry sits where a member
// would, and a scalar find none.
TEST(JsonTree, FindsMembersOnlyInObjects) {
    JsonTree tree;
    ASSERT_TRUE(tree.parse(R"({"list": [{"a": 1}], "n": 2, "o": {"a": 3}})", kDepth, kValues));
    const auto root = tree.root();
    for (const char* key : {"list", "n", "o"})
        ASSERT_TRUE(root.find(key)) << key;
    EXPECT_FALSE(root.find("list")->find("a"));
    EXPECT_EQ(root.find("list")->indexOf("a"), 1u);
    EXPECT_FALSE(root.find("n")->find("a"));
    ASSERT_TRUE(root.find("o")->find("a"));
    EXPECT_EQ(root.find("o")->find("a")->integer(), 3);
}

// Names of every length up to beyond two words, each beside names that differ from it only in
// the first, a middle or the last byte: a look-up finds its own and no neighbour's.
TEST(JsonTree, FindsEachNameAmongNamesThatDifferInOneByte) {
    std::string text = "{";
    std::vector<std::string> names;
    for (size_t n = 1; n <= 20; ++n) {
        const std::string base(n, 'k');
        for (size_t at : {size_t{0}, n / 2, n - 1}) {
            std::string name = base;
            name[at] = 'x';
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
        names.push_back(base);
    }
    for (size_t i = 0; i < names.size(); ++i)
        text += (i ? ", \"" : "\"") + names[i] + "\": " + std::to_string(i);
    text += "}";
    JsonTree tree;
    ASSERT_TRUE(tree.parse(text, kDepth, kValues));
    for (size_t i = 0; i < names.size(); ++i) {
        for (size_t from : {size_t{0}, i, names.size() - 1}) {
            EXPECT_EQ(tree.root().indexOf(names[i], from), i) << names[i] << " from " << from;
        }
    }
    EXPECT_EQ(tree.root().indexOf(std::string(21, 'k')), names.size());
    EXPECT_EQ(tree.root().indexOf("kkkkkkkkkkkkkkky"), names.size());
}
