/*
 * Talks to a Redis server over one blocking hiredis connection, opened on demand and reopened
 * after a failure. Commands go through Pipeline, which asks Ready for a connection, sends the
 * whole batch and copies each answer into a Reply of our own. An outage is reported once, and the
 * flag that silences repeats also triggers the message when a connection succeeds again.
 */
#include "platform/net/server/RedisLink.h"

#include <hiredis/hiredis.h>

namespace platform::net {

namespace {
// Takes ownership of `reply` and frees it once its content is copied. A nil answer counts as not
// ok, just like an error, so a missing key and a rejected command look the same to the caller.
RedisLink::Reply ReplyFrom(redisReply* reply) {
    RedisLink::Reply r;
    if (!reply) return r;
    r.ok = reply->type != REDIS_REPLY_ERROR && reply->type != REDIS_REPLY_NIL;
    if (reply->type == REDIS_REPLY_INTEGER) r.number = reply->integer;
    if (reply->type == REDIS_REPLY_STRING || reply->type == REDIS_REPLY_STATUS) r.text.assign(reply->str, reply->len);
    if (reply->type == REDIS_REPLY_ARRAY) {
        for (size_t i = 0; i < reply->elements; ++i) {
            const redisReply* item = reply->element[i];
            if (item && item->type == REDIS_REPLY_STRING) r.items.emplace_back(item->str, item->len);
        }
    }
    freeReplyObject(reply);
    return r;
}

// Splits into whole seconds and leftover microseconds: 1500 ms becomes 1 s and 500000 us.
timeval ToTimeval(std::chrono::milliseconds ms) {
    return timeval{static_cast<time_t>(ms.count() / 1000), static_cast<suseconds_t>(ms.count() % 1000 * 1000)};
}
}  // namespace

std::map<std::string, std::string> RedisLink::Reply::Fields() const {
    std::map<std::string, std::string> fields;
    // Reads the items as alternating names and values. A last name without a value is ignored, and
    // a repeated name keeps its later value.
    for (size_t i = 0; i + 1 < items.size(); i += 2) fields[items[i]] = items[i + 1];
    return fields;
}

RedisLink::RedisLink(std::string host, uint16_t port, std::chrono::milliseconds timeout, Report report)
    : host_(std::move(host)), port_(port), timeout_(timeout), report_(std::move(report)) {}

RedisLink::~RedisLink() {
    if (context_) redisFree(context_);
}

bool RedisLink::Connect() {
    if (context_) redisFree(context_);
    // Stamped before the attempt, so failed attempts count towards the pause in Ready too.
    lastAttempt_ = std::chrono::steady_clock::now();
    context_ = redisConnectWithTimeout(host_.c_str(), port_, ToTimeval(timeout_));
    // hiredis returns null or a context carrying an error; the latter must still be freed, after
    // its text has been read.
    if (!context_ || context_->err) {
        if (!failureReported_) {
            report_(LogLevel::Error, "The room directory at redis://" + host_ + ":" + std::to_string(port_) +
                                         " cannot be reached" +
                                         (context_ ? std::string(": ") + context_->errstr : "") + ".");
            failureReported_ = true;
        }
        if (context_) redisFree(context_);
        context_ = nullptr;
        return false;
    }
    // The timeout given above covers connecting; this one bounds the wait for each later command.
    redisSetTimeout(context_, ToTimeval(timeout_));
    if (failureReported_) report_(LogLevel::Info, "The room directory answers again.");
    failureReported_ = false;
    return true;
}

bool RedisLink::Ready() {
    if (context_ && !context_->err) return true;
    // At most one reconnect a second starts from here; in between, callers fail at once instead of
    // blocking for the timeout.
    if (std::chrono::steady_clock::now() - lastAttempt_ < std::chrono::seconds(1)) return false;
    return Connect();
}

RedisLink::Reply RedisLink::Run(const Command& command) {
    auto replies = Pipeline({command});
    return std::move(replies.front());
}

// Returns one reply per command, in the same order, even without a connection; Run relies on that
// when it takes the front.
std::vector<RedisLink::Reply> RedisLink::Pipeline(const std::vector<Command>& commands) {
    std::vector<Reply> replies(commands.size());
    if (commands.empty() || !Ready()) return replies;
    for (const auto& words : commands) {
        std::vector<const char*> argv;
        std::vector<size_t> lengths;
        for (const auto& w : words) {
            argv.push_back(w.data());
            lengths.push_back(w.size());
        }
        // Only queues the command; the first redisGetReply below sends the batch. Explicit lengths
        // let words contain zero bytes.
        redisAppendCommandArgv(context_, static_cast<int>(argv.size()), argv.data(), lengths.data());
    }
    for (auto& reply : replies) {
        void* raw = nullptr;
        if (redisGetReply(context_, &raw) != REDIS_OK) {
            if (!failureReported_) {
                report_(LogLevel::Error, "The room directory stopped answering: " + std::string(context_->errstr) + ".");
                failureReported_ = true;
            }
            // The connection is unusable after this, so the remaining replies stay default. Their
            // commands may still have run on the server.
            redisFree(context_);
            context_ = nullptr;
            break;
        }
        reply = ReplyFrom(static_cast<redisReply*>(raw));
    }
    return replies;
}

}  // namespace platform::net
