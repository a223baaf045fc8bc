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

void MemoryRoomStore::putValue(quint32 key, const QByteArray &bytes)
{
    QByteArray &stored = m_values[key];
    m_valueBytes = m_valueBytes - size_t(stored.size()) + size_t(bytes.size());
    stored = bytes;
}

void MemoryRoomStore::removeValue(quint32 key)
{
    auto it = m_values.find(key);
    if (it == m_values.end())
        return;
    m_valueBytes -= size_t(it->second.size());
    m_values.erase(it);
}

void MemoryRoomStore::appendGraphRecord(quint32 sender, const QByteArray &record)
{
    m_graph.emplace_back(sender, record);
    m_graphBytes += size_t(record.size());
}

} // namespace zedur
