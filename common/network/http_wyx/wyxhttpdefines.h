#pragma once

// Every WYXHttp API record and request body.
#include "wyxhttpaccount.h"
#include "wyxhttpcommon.h"
#include "wyxhttpcourse.h"
#include "wyxhttpmetatypes.h"
#include "wyxhttprequest.h"
#include "wyxhttptool.h"
