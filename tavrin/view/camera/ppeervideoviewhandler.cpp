#include "ppeervideoviewhandler.h"

PPeerVideoViewHandler::PPeerVideoViewHandler(uint32_t uid, QObject *parent) : QObject(parent), m_uid(uid) {}
