/*
 * Samples a stroke, passes it to the shared recogniser and moves the answer back to where the
 * stroke lies. The first client creates the plugin, later ones share it, and the last one to go
 * deletes it. Each client holds only a weak reference, so recognize() answers with type -1 when
 * there is no instance.
 */
#include "recognizerclient.h"

#include "recognizerplugin.h"

#include <QPainterPath>

#include <cmath>

namespace KX {

int RecognizerClient::s_users = 0;
RecognizerPlugin *RecognizerClient::s_plugin = nullptr;

RecognizerClient::RecognizerClient()
{
    if (s_users++ == 0 && !s_plugin)
        s_plugin = new RecognizerPlugin;
    if (s_plugin)
        m_recognizer = s_plugin->createRecognizer();
}

RecognizerClient::~RecognizerClient()
{
    if (--s_users == 0) {
        delete s_plugin;
        s_plugin = nullptr;
    }
    m_recognizer.clear();
}

RecognizedShape RecognizerClient::recognize(const QPainterPath &stroke) const
{
    RecognizedShape result;
    const double len = stroke.length();
    // Written as a negation so that a NaN length is refused as well.
    if (!(len >= kMinLength && len <= kMaxLength))
        return result;
    const QSharedPointer<Plugin::IRecognizer> recognizer = m_recognizer.toStrongRef();
    if (!recognizer)
        return result;

    const QRectF rect = stroke.boundingRect();
    const QPointF origin = rect.topLeft();
    Plugin::RecognizerInput input;
    input.width = rect.width();
    input.height = rect.height();
    const int end = int(std::ceil(len));
    input.points.reserve(size_t(end));
    // A length of 51.5 gives end 52 and samples at 0, 2 and so on up to 50, so i stays below the
    // length.
    for (int i = 0; i < end; i += kSampleStep) {
        const QPointF p = stroke.pointAtPercent(stroke.percentAtLength(i)) - origin;
        input.points.push_back({p.x(), p.y()});
    }

    Plugin::RecognizerOutput output;
    output.type = -1;
    if (!recognizer->recognize(&input, &output))
        return result;
    result.type = output.type;
    result.points.reserve(int(output.points.size()));
    for (const Plugin::RecognizerPoint &p : output.points)
        result.points.append(QPointF(p.x, p.y) + origin);
    return result;
}

} // namespace KX
