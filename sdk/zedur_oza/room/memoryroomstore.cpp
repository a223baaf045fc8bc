/*
 * Stores users in a vector in the order they came and finds them by a linear search, while keyed
 * values live in a map with their owners beside them. A running total and a per-uid usage record
 * are updated with each stored value or stroke, so the limit checks read sums instead of walking
 * the contents. Storing and removing a value both go through release(), which takes the old bytes
 * off the books first.
 */
#include "memoryroomstore.h"

#include <algorithm>

namespace zedur {

bool MemoryRoomStore::user(quint32 uid, MultiSdk::UserInfo *out) const
{
    auto it = std::find_if(m_users.begin(), m_users.end(),
                           [uid](const MultiSdk::UserInfo &u) { return u.uid == uid; });
    if (it == m_users.end())
        return false;
    if (out)
        *out = *it;
    return true;
}

std::vector<MultiSdk::UserInfo> MemoryRoomStore::users() const { return m_users; }

void MemoryRoomStore::putUser(const MultiSdk::UserInfo &info)
{
    // A known uid is overwritten in place and keeps its position, so users() lists people in the
    // order they first came.
    for (auto &u : m_users) {
        if (u.uid == info.uid) {
            u = info;
            return;
        }
    }
    m_users.push_back(info);
}

void MemoryRoomStore::removeUser(quint32 uid)
{
    m_users.erase(std::remove_if(m_users.begin(), m_users.end(),
                                 [uid](const MultiSdk::UserInfo &u) { return u.uid == uid; }),
                  m_users.end());
    // The usage record stays: values, strokes and object ids of somebody who left still count
    // against that uid when it returns.
    m_micLevels.remove(uid);
}

bool MemoryRoomStore::value(quint32 key, QByteArray *out) const
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return false;
    if (out)
        *out = it->second;
    return true;
}

const MemoryRoomStore::Usage *MemoryRoomStore::usageOf(quint32 uid) const
{
    auto it = m_usage.find(uid);
    return it == m_usage.end() ? nullptr : &it->second;
}

// The value under key and its owner's part of it go.
void MemoryRoomStore::release(quint32 key)
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return;
    const size_t bytes = size_t(it->second.size());
    m_valueBytes -= bytes;
    // The owner is looked up before its entry is erased below; afterwards the bytes could not be
    // charged back to anyone.
    Usage &owner = m_usage[m_owners[key]];
    owner.valueBytes -= bytes;
    --owner.keys;
    m_owners.erase(key);
    m_values.erase(it);
}

void MemoryRoomStore::putValue(quint32 key, const QByteArray &bytes, quint32 owner)
{
    // Dropping the old value first keeps the sums right when the owner changes: uid 7 writing 40
    // bytes over uid 5's 100 lowers the total by 60, takes one key and 100 bytes from 5 and gives
    // one key and 40 bytes to 7.
    release(key);
    m_values[key] = bytes;
    m_owners[key] = owner;
    m_valueBytes += size_t(bytes.size());
    Usage &usage = m_usage[owner];
    usage.valueBytes += size_t(bytes.size());
    ++usage.keys;
}

void MemoryRoomStore::removeValue(quint32 key) { release(key); }

quint32 MemoryRoomStore::valueOwner(quint32 key) const
{
    // 0 stands for no owner, as for a key that holds nothing.
    auto it = m_owners.find(key);
    return it == m_owners.end() ? 0 : it->second;
}

size_t MemoryRoomStore::valueCountOf(quint32 owner) const
{
    const Usage *usage = usageOf(owner);
    return usage ? usage->keys : 0;
}

size_t MemoryRoomStore::valueBytesOf(quint32 owner) const
{
    const Usage *usage = usageOf(owner);
    return usage ? usage->valueBytes : 0;
}

void MemoryRoomStore::appendGraphRecord(quint32 sender, const QByteArray &record)
{
    m_graph.emplace_back(sender, record);
    m_graphBytes += size_t(record.size());
    m_usage[sender].graphBytes += size_t(record.size());
}

size_t MemoryRoomStore::graphBytesOf(quint32 sender) const
{
    const Usage *usage = usageOf(sender);
    return usage ? usage->graphBytes : 0;
}

std::vector<std::pair<quint32, quint32>> MemoryRoomStore::objectIdHolders() const
{
    std::vector<std::pair<quint32, quint32>> out;
    for (const auto &usage : m_usage) {
        if (usage.second.objectIds != 0)
            out.emplace_back(usage.first, usage.second.objectIds);
    }
    return out;
}

quint32 MemoryRoomStore::objectIdsOf(quint32 uid) const
{
    const Usage *usage = usageOf(uid);
    return usage ? usage->objectIds : 0;
}

} // namespace zedur
