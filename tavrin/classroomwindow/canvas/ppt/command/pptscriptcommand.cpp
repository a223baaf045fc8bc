/*
 * Sends the scripts of deck moves to the page and decides from its progress reports when a move is
 * done: next and previous take a report with report_progress set, a jump waits for its exact
 * target.
 */
#include "pptscriptcommand.h"

#include "pptpageprotocol.h"
#include "pptwebengineview.h"
#include "wyxlog.h"

#include <QWebEnginePage>
#include <QWebEngineView>

namespace KX {

PPTScriptCommand::PPTScriptCommand(QObject *parent) : QObject(parent)
{
    if (auto *view = qobject_cast<PPTWebEngineView *>(parent))
        connect(this, &PPTScriptCommand::finished, view, &PPTWebEngineView::onScriptCommandFinished);
}

void PPTScriptCommand::checkFinished(int, int, bool report_progress)
{
    if (report_progress)
        emit finished();
}

void PPTScriptCommand::runScript(QWebEngineView *view, const QString &script)
{
    if (view && view->page())
        view->page()->runJavaScript(script);
}

void PPTNextCommand::run(QWebEngineView *view) { runScript(view, PPTScript::Next()); }

void PPTPrevCommand::run(QWebEngineView *view) { runScript(view, PPTScript::Prev()); }

PPTJumpToCommand::PPTJumpToCommand(int slide, int step, QObject *parent)
    : PPTScriptCommand(parent), slide_(slide), step_(step)
{
}

void PPTJumpToCommand::run(QWebEngineView *view)
{
    // GotoStep takes the step before the slide, the reverse of this class's constructor.
    const QString script = PPTScript::GotoStep(step_, slide_);
    LOG_INFO(QStringLiteral("js_cmd=%1").arg(script));
    runScript(view, script);
}

// Ignores report_progress: both slide and step must equal the target, so a report from another
// position does not end the jump.
void PPTJumpToCommand::checkFinished(int slide, int step, bool)
{
    if (slide == slide_ && step == step_)
        emit finished();
}

} // namespace KX
