/*
 * Translates between a deck page and the program in both directions: JSON text from the page
 * becomes a typed message, and calls into the page become script text. Reading is strict about the
 * message type and lenient about the other fields, which fall back to zero, false or empty. The
 * script builders only return strings; the caller runs them in the page. Nothing here keeps state
 * between calls.
 */
#include "pptpageprotocol.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace KX {

// A missing key or one of the wrong JSON type does not reject the message: Qt's conversions give
// 0, false or an empty string for it. Callers must therefore check slide and step values
// themselves.
std::optional<PPTPageMessage> ReadPPTPageMessage(const QString &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue type = o.value(QLatin1String("type"));
    if (!type.isDouble())
        return std::nullopt;
    // Compared as a number first: a huge value must not wrap into the range.
    const double t = type.toDouble();
    // The upper bound is 15 because the cast below cuts off the fraction: 14.7 passes and becomes
    // 14, while 0.9 and 15 are refused.
    if (!(t >= 1.0 && t < 15.0))
        return std::nullopt;
    PPTPageMessage m;
    m.type = int(t);
    auto num = [&o](const char *key) { return o.value(QLatin1String(key)).toDouble(); };
    auto toInt = [](double v) {
        // Out-of-range numbers would be undefined as a plain cast.
        if (!(v > -2147483648.0 && v < 2147483648.0))
            return 0;
        return int(v);
    };
    auto integer = [&](const char *key) { return toInt(num(key)); };
    auto flag = [&o](const char *key) { return o.value(QLatin1String(key)).toBool(); };
    switch (m.type) {
    case PPTPageMessage::Init:
        m.init.total_slides = integer("total_slides");
        m.init.total_time = integer("total_time");
        m.init.width = integer("width");
        m.init.height = integer("height");
        m.init.event_trigger = flag("event_trigger");
        m.init.version = integer("version");
        break;
    case PPTPageMessage::SlideChange: m.slide = integer("slide"); break;
    case PPTPageMessage::NextAnim:
    case PPTPageMessage::PreAnim: m.step = integer("step"); break;
    case PPTPageMessage::SlideEnd:
        m.slide = integer("slide");
        m.pres_end = integer("pres_end");
        break;
    case PPTPageMessage::MediaState:
        m.id = o.value(QLatin1String("id")).toString();
        m.is_play = flag("is_play");
        m.pos = num("pos");
        break;
    // MediaState reads the same key "id" as a string; here it must be a number, and a string would
    // give 0.
    case PPTPageMessage::TriggerEvent: m.trigger_id = integer("id"); break;
    case PPTPageMessage::Progress:
        m.slide = integer("slide");
        m.step = integer("step");
        m.report_progress = flag("report_progress");
        break;
    default: break;
    }
    return m;
}

namespace PPTScript {

// Step comes first here, unlike runGotoCommand, which takes the slide first: GotoStep(2, 5) gives
// window.GotoStep(2, 5, 1).
QString GotoStep(int step, int slide)
{
    return QStringLiteral("window.GotoStep(%1, %2, %3)").arg(step).arg(slide).arg(1);
}

QString Next() { return QStringLiteral("Presentation.Next()"); }

QString Prev() { return QStringLiteral("Presentation.Prev()"); }

QString ClickCount(int slide) { return QStringLiteral("Presentation.ClickCount(%1)").arg(slide); }

QString RunTrigger(int trigger_id) { return QStringLiteral("Presentation.RunTrigger(%1)").arg(trigger_id); }

QString QuotedLiteral(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const ushort u = c.unicode();
        switch (u) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            // Surrogates too: a lone one (a JSON "\ud800" gives one) would not survive
            // the trip to the page as text.
            if (u < 0x20 || u == 0x7f || u == 0x2028 || u == 0x2029 || u == '<' || u == '>' || c.isSurrogate())
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Takes milliseconds, while the script gets seconds: id v1, play and 1500 give
// window.SetMediaState("v1", 1, 1.5).
QString SetMediaState(const QString &element_id, bool play, double pos_ms)
{
    // One pass, so a "%2" inside the id is never filled in later.
    return QStringLiteral("window.SetMediaState(%1, %2, %3)")
        .arg(QuotedLiteral(element_id), play ? QStringLiteral("1") : QStringLiteral("0"),
             QString::number(pos_ms / 1000.0, 'g', -1));
}

QString ActiveClick(int slide) { return QStringLiteral("activeClick(%1,\"%2\")").arg(slide).arg(QString()); }

} // namespace PPTScript

// A plain, case-sensitive suffix test on the whole address: a.zip matches, a.zip?v=2 does not.
bool IsPackageDeckUrl(const QString &original_file_url) { return original_file_url.endsWith(QLatin1String("zip")); }

} // namespace KX
