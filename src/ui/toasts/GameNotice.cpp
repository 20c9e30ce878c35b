/*
 * Logs a notice first and then raises it to the listeners of NoticeEvent.
 */
#include "ui/toasts/GameNotice.h"

#include "platform/log/Log.h"

void GameNotice::Show(AlertTypeEnum type, const std::string& message) {
    platform::Debug::Log("Notice: " + message);
    NoticeEvent.Raise(type, message);
}
