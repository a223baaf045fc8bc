#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Base {

// The sensitive-word list as a trie with failure links: one pass over a text finds every listed
// word in it, however long the list.
//
// Matching folds Latin letters to lower case and the full-width forms of ASCII (U+FF01..U+FF5E,
// and the ideographic space U+3000) to their ASCII form, in the words and in the text alike, so
// "ＡＢＣ", "ABC" and "abc" are one word. Nothing else is folded.
//
// Not thread-safe: fill it on one thread, then query it from one thread after that thread has
// seen the last AddSensityWord (the caller publishes the tree, e.g. with a release store).
class SensityWordTree
{
public:
    SensityWordTree();
    ~SensityWordTree();
    SensityWordTree(const SensityWordTree &) = delete;
    SensityWordTree &operator=(const SensityWordTree &) = delete;

    // Adds one word. An empty word is ignored: it would be found in every text.
    void AddSensityWord(const std::wstring &word);

    // The listed word found first in the text, as it was added; empty when there is none.
    // "First" is the word whose last character comes earliest in the text; of words ending at the
    // same character, the longest. Builds the failure links first when words were added since.
    std::wstring ContainSensityWord(const std::wstring &text);

    // Builds the failure links now, so that later queries only read the tree.
    void Prepare();

    size_t WordCount() const { return m_words.size(); }

private:
    struct Node
    {
        int32_t fail = 0;
        int32_t word = -1;   // index into m_words when a word ends here
        int32_t output = -1; // the nearest node on the failure chain (this one included) that ends a word
    };

    static uint64_t EdgeKey(int32_t node, uint32_t ch) { return (uint64_t(uint32_t(node)) << 32) | ch; }
    int32_t Child(int32_t node, uint32_t ch) const;
    int32_t Step(int32_t node, uint32_t ch) const;

    std::vector<Node> m_nodes;
    std::unordered_map<uint64_t, int32_t> m_edges;
    std::vector<std::vector<std::pair<uint32_t, int32_t>>> m_children; // for the breadth-first build
    std::vector<std::wstring> m_words;
    // Characters (by their low 16 bits) that start some word: most of a clean text stays at the
    // root, and this spares the edge lookup there.
    std::vector<uint64_t> m_starts;
    bool m_prepared = true;
};

} // namespace Base
