#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

namespace KX {

// What a deck page reports when it has loaded (page message 1).
struct PPTInitInfo
{
    int total_slides = 0;
    int width = 0;
    int height = 0;
    int total_time = 0;
    bool event_trigger = false;
    int version = 0;
};

// The last position a deck page reported (page message 14).
struct PPTProgressInfo
{
    int step = -1;
    int slide = -1;
    bool report_progress = false;
};

// One message of a deck page, read from its text. Only the fields of its type are filled.
struct PPTPageMessage
{
    enum Type {
        Init = 1,
        LoadingStart = 2,
        LoadingEnd = 3,
        SlideChange = 4,
        NextAnim = 5,
        PreAnim = 6,
        ProgressChange = 7,
        PlayingStart = 8,
        PlayingEnd = 9,
        SlideEnd = 10,
        OutlineLoad = 11,
        MediaState = 12,
        TriggerEvent = 13,
        Progress = 14,
    };
    int type = 0;
    PPTInitInfo init;
    int slide = 0;
    int step = 0;
    int pres_end = 0;
    bool report_progress = false;
    QString id;
    bool is_play = false;
    double pos = 0.0;
    int trigger_id = 0;
};

// Nothing for a text that is no JSON object, a "type" that is no number or a type outside 1..14.
std::optional<PPTPageMessage> ReadPPTPageMessage(const QString &text);

// The scripts the program runs in a deck page.
namespace PPTScript {
QString GotoStep(int step, int slide);
QString Next();
QString Prev();
QString ClickCount(int slide);
QString RunTrigger(int trigger_id);
// The element id comes from the page or from any participant: it enters the script only as a
// quoted string literal.
QString SetMediaState(const QString &element_id, bool play, double pos_ms);
QString ActiveClick(int slide);
// A JSON string literal that is also safe inside a script (U+2028/U+2029 escaped).
QString QuotedLiteral(const QString &text);
} // namespace PPTScript

// A package deck is a zip the page is extracted from; it is navigated with a single script.
bool IsPackageDeckUrl(const QString &original_file_url);

} // namespace KX

Q_DECLARE_METATYPE(KX::PPTInitInfo)
Q_DECLARE_METATYPE(KX::PPTProgressInfo)
