#pragma once

// An immutable list whose versions share structure: pushBack() and set() return a new list and
// copy only the path to the changed element (a 32-way tree, so two levels hold 1024 elements
// and three hold 32768), never the elements themselves. Copying a list is one reference count.
//
// This is what lets a chat of thousands of messages publish a new snapshot for every streamed
// token without copying the conversation: the back-end replaces the last message, the router and
// the listeners pass the snapshot along, and nobody's copy changes under them.
//
// A list and its elements are immutable, so versions may be read from any thread.

#include <array>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace quorl {

template <class T> class PersistentList {
    // Declared first: the iterator below names them in its members.
    static constexpr int kBits = 5;
    static constexpr std::size_t kWidth = std::size_t(1) << kBits;
    static constexpr std::size_t kMask = kWidth - 1;

    // An inner node's slots hold nodes, a leaf's slots hold elements.
    struct Node {
        std::array<std::shared_ptr<const void>, kWidth> slots{};
    };

public:
    PersistentList() = default;
    PersistentList(std::initializer_list<T> items)
    {
        for (const T& item : items)
            *this = pushBack(item);
    }
    explicit PersistentList(const std::vector<T>& items)
    {
        for (const T& item : items)
            *this = pushBack(item);
    }

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }

    const T& operator[](std::size_t index) const
    {
        assert(index < m_size);
        return *static_cast<const T*>(leafOf(index)->slots[index & kMask].get());
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[m_size - 1]; }

    // A list with `value` appended.
    [[nodiscard]] PersistentList pushBack(T value) const
    {
        PersistentList result = *this;
        if (!m_root) {
            result.m_root = std::make_shared<const Node>();
        } else if (m_size == capacity()) {
            auto root = std::make_shared<Node>();
            root->slots[0] = m_root;
            result.m_root = std::move(root);
            result.m_shift = m_shift + kBits;
        }
        result.m_root = assign(result.m_root.get(), result.m_shift, m_size,
                               std::make_shared<const T>(std::move(value)));
        result.m_size = m_size + 1;
        return result;
    }

    // A list with the element at `index` replaced by `value`.
    [[nodiscard]] PersistentList set(std::size_t index, T value) const
    {
        assert(index < m_size);
        PersistentList result = *this;
        result.m_root =
            assign(m_root.get(), m_shift, index, std::make_shared<const T>(std::move(value)));
        return result;
    }

    std::vector<T> toVector() const
    {
        std::vector<T> items;
        items.reserve(m_size);
        for (const T& item : *this)
            items.push_back(item);
        return items;
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const PersistentList* list, std::size_t index)
            : m_list(list)
            , m_index(index)
        {}
        reference operator*() const { return *get(); }
        pointer operator->() const { return get(); }
        const_iterator& operator++()
        {
            ++m_index;
            if ((m_index & kMask) == 0)
                m_leaf = nullptr;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b)
        {
            return a.m_index == b.m_index;
        }

    private:
        // The current leaf is looked up once per 32 elements.
        const T* get() const
        {
            if (!m_leaf)
                m_leaf = m_list->leafOf(m_index);
            return static_cast<const T*>(m_leaf->slots[m_index & kMask].get());
        }

        const PersistentList* m_list = nullptr;
        std::size_t m_index = 0;
        mutable const Node* m_leaf = nullptr;
    };

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_size); }

    // Whether both lists are the same version (not merely equal elements).
    bool sharesRootWith(const PersistentList& other) const { return m_root == other.m_root; }

private:
    const Node* leafOf(std::size_t index) const
    {
        const Node* node = m_root.get();
        for (int shift = m_shift; shift > 0; shift -= kBits)
            node = static_cast<const Node*>(node->slots[(index >> shift) & kMask].get());
        return node;
    }

    std::size_t capacity() const { return std::size_t(1) << (m_shift + kBits); }

    // A copy of `node` (null: a new node) with the element at `index` set, sharing all else.
    static std::shared_ptr<const Node> assign(const Node* node, int shift, std::size_t index,
                                              std::shared_ptr<const T> value)
    {
        auto copy = node ? std::make_shared<Node>(*node) : std::make_shared<Node>();
        if (shift == 0) {
            copy->slots[index & kMask] = std::move(value);
        } else {
            const std::size_t slot = (index >> shift) & kMask;
            copy->slots[slot] = assign(static_cast<const Node*>(copy->slots[slot].get()),
                                       shift - kBits, index, std::move(value));
        }
        return copy;
    }

    std::shared_ptr<const Node> m_root;
    int m_shift = 0;
    std::size_t m_size = 0;
};

} // namespace quorl
