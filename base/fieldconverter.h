#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace KX {

// Converts one variant into a value of type V.
template <typename V>
class ValueConverter
{
public:
    virtual ~ValueConverter() = default;
    virtual bool convert(const QVariant &value, V *target) = 0;
};

// The variant's own conversion rules: false when the variant cannot become a V.
template <typename V>
class BasicValueConverter : public ValueConverter<V>
{
public:
    bool convert(const QVariant &value, V *target) override
    {
        if (!value.canConvert<V>())
            return false;
        if (target)
            *target = value.value<V>();
        return true;
    }
};

// Reads one JSON member, by name, into a record of type Msg.
template <typename Msg>
class FieldConverterBase
{
public:
    explicit FieldConverterBase(const QString &name)
        : m_name(name)
    {
    }
    virtual ~FieldConverterBase() = default;
    virtual bool convert(const QVariant &value, Msg *msg) = 0;

    QString name() const { return m_name; }

private:
    QString m_name;
};

template <typename Msg, typename V>
class FieldConverter : public FieldConverterBase<Msg>
{
public:
    FieldConverter(const QString &name, V Msg::*member)
        : FieldConverterBase<Msg>(name)
        , m_member(member)
        , m_converter(new BasicValueConverter<V>)
    {
    }

    bool convert(const QVariant &value, Msg *msg) override
    {
        return m_converter->convert(value, msg ? &(msg->*m_member) : nullptr);
    }

private:
    V Msg::*m_member;
    std::unique_ptr<ValueConverter<V>> m_converter;
};

// An ordered table that owns its converters.
template <typename Msg>
using FieldConverterTable = std::vector<std::unique_ptr<FieldConverterBase<Msg>>>;

// Reads a page's JSON object text into msg in table order. A missing or null member leaves its
// record member as it is; the first failed conversion stops the reading. False when the text is
// not a JSON object or a conversion failed.
template <typename Msg>
bool readFields(const QString &text, const FieldConverterTable<Msg> &table, Msg *msg)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    for (const auto &converter : table) {
        const QVariant value = object.value(converter->name()).toVariant();
        if (!value.isValid() || value.isNull())
            continue;
        if (!converter->convert(value, msg))
            return false;
    }
    return true;
}

} // namespace KX
