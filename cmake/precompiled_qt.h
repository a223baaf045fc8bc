// The Qt headers most of the program's files include, compiled once per build.
#pragma once

#include <QtCore/QtCore>
#include <QtGui/QtGui>
#include <QtWidgets/QtWidgets>
#include <QtNetwork/QtNetwork>

#include <functional>
#include <memory>
#include <vector>
