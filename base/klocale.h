#pragma once

#include <QHash>
#include <QString>

namespace KX {

// The UI string table: every user-visible text is looked up by its IDS_ id.
// Filled once at start-up, read-only afterwards.
class Locale
{
public:
    static Locale &GetInstance();

    void Load(const QString &path);
    static void LoadLocaleFile(const QString &path, QHash<QString, QString> &table);
    static bool CheckLineValidity(const QString &line, QString &id, QString &text);

    QString GetStringFromID(const QString &id) const;
    bool IsEmpty() const { return m_table.isEmpty(); }

private:
    Locale() = default;
    Locale(const Locale &) = delete;
    Locale &operator=(const Locale &) = delete;

    QHash<QString, QString> m_table;
};

} // namespace KX
