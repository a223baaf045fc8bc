/*
 * Finds listed words in a text with an Aho-Corasick automaton, reading the text once whatever the
 * number of words. Adding a word grows a trie of folded characters and marks the links stale; the
 * next search rebuilds the failure and output links before it walks. A search can therefore write
 * to the shared nodes, even though it only looks like a query.
 */
#include "sensitywordtree.h"

#include <deque>

namespace Base {

namespace {
uint32_t Fold(wchar_t wc)
{
    uint32_t ch = uint32_t(wc);
    // Width goes before case so that a full-width capital passes both steps: 0xFF21 becomes 0x41
    // ('A'), then 'a'.
    if (ch == 0x3000)
        ch = 0x20;
    else if (ch >= 0xFF01 && ch <= 0xFF5E)
        ch -= 0xFEE0;
    if (ch >= 'A' && ch <= 'Z')
        ch += 'a' - 'A';
    return ch;
}
} // namespace

SensityWordTree::SensityWordTree()
{
    m_nodes.emplace_back();
    m_children.emplace_back();
    // One bit for each low 16-bit value a word can start with.
    m_starts.assign(0x10000 / 64, 0);
}

SensityWordTree::~SensityWordTree() = default;

int32_t SensityWordTree::Child(int32_t node, uint32_t ch) const
{
    const auto it = m_edges.find(EdgeKey(node, ch));
    return it == m_edges.end() ? -1 : it->second;
}

void SensityWordTree::AddSensityWord(const std::wstring &word)
{
    if (word.empty())
        return;
    const uint32_t first = Fold(word[0]) & 0xFFFF;
    m_starts[first / 64] |= uint64_t(1) << (first % 64);
    int32_t node = 0;
    for (wchar_t wc : word) {
        const uint32_t ch = Fold(wc);
        int32_t next = Child(node, ch);
        if (next < 0) {
            next = int32_t(m_nodes.size());
            m_nodes.emplace_back();
            m_children.emplace_back();
            m_edges.emplace(EdgeKey(node, ch), next);
            // The edge map answers single lookups; this list lets Prepare walk a node's children.
            m_children[size_t(node)].emplace_back(ch, next);
        }
        node = next;
    }
    // A word listed twice (or twice after folding) keeps its first spelling.
    if (m_nodes[size_t(node)].word < 0) {
        m_nodes[size_t(node)].word = int32_t(m_words.size());
        m_words.push_back(word);
    }
    m_prepared = false;
}

void SensityWordTree::Prepare()
{
    if (m_prepared)
        return;
    // Breadth first, so every node's failure target (a shorter suffix) is done before it.
    std::deque<int32_t> queue;
    Node &root = m_nodes[0];
    root.fail = 0;
    root.output = -1;
    // Depth-one nodes are set apart because the general lookup from the root would find the node
    // itself as its own failure target.
    for (const auto &edge : m_children[0]) {
        Node &child = m_nodes[size_t(edge.second)];
        child.fail = 0;
        child.output = child.word >= 0 ? edge.second : -1;
        queue.push_back(edge.second);
    }
    while (!queue.empty()) {
        const int32_t node = queue.front();
        queue.pop_front();
        for (const auto &edge : m_children[size_t(node)]) {
            const int32_t child = edge.second;
            int32_t f = m_nodes[size_t(node)].fail;
            int32_t target = Child(f, edge.first);
            while (target < 0 && f != 0) {
                f = m_nodes[size_t(f)].fail;
                target = Child(f, edge.first);
            }
            Node &c = m_nodes[size_t(child)];
            c.fail = target < 0 ? 0 : target;
            // With "abcd" and "bc" listed, node "abc" ends no word but fails to "bc", so it takes
            // that output and "abc" reports "bc".
            c.output = c.word >= 0 ? child : m_nodes[size_t(c.fail)].output;
            queue.push_back(child);
        }
    }
    m_prepared = true;
}

int32_t SensityWordTree::Step(int32_t node, uint32_t ch) const
{
    for (;;) {
        if (node == 0) {
            // Values sharing their low 16 bits share a bit, so a set bit only permits the exact
            // lookup below; a clear one rules it out.
            const uint32_t low = ch & 0xFFFF;
            if (!(m_starts[low / 64] & (uint64_t(1) << (low % 64))))
                return 0;
        }
        const int32_t next = Child(node, ch);
        if (next >= 0)
            return next;
        if (node == 0)
            return 0;
        node = m_nodes[size_t(node)].fail;
    }
}

std::wstring SensityWordTree::ContainSensityWord(const std::wstring &text)
{
    Prepare();
    if (m_words.empty())
        return std::wstring();
    int32_t node = 0;
    for (wchar_t wc : text) {
        node = Step(node, Fold(wc));
        // The output link is the longest word ending here: the node itself when it ends one,
        // else the deepest suffix that does.
        const int32_t out = m_nodes[size_t(node)].output;
        if (out >= 0)
            return m_words[size_t(m_nodes[size_t(out)].word)];
    }
    return std::wstring();
}

} // namespace Base
