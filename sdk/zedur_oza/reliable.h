#pragma once

// The reliable push channel of the media SDK: one connection to the push server, kept alive and
// re-established by the SDK, reporting through an event sink on the SDK's own thread.
//
// The connection is TLS; the server's certificate chain and host name are checked against the
// trusted certificates of the default TLS configuration.
// Wire format towards the push server, inside TLS: frames of a 2-byte message id and a 4-byte body length
// (both big-endian) followed by the body. Ids at and above 0xFFF0 are the channel's own:
//   0xFFF0  client -> server  token set by reliable_set_token
//   0xFFF1  client -> server  heartbeat; the body is the status text the sink reports
//   0xFFFD  server -> client  protocol version refused: the channel stops (error 4)
//   0xFFFE  server -> client  the server ended this login: the channel stops (error 2)

class IReliableEvent
{
public:
    virtual ~IReliableEvent() = default;
    // The connection stands (result 0); also after the SDK re-established it.
    virtual void on_connected(unsigned int result) = 0;
    // The connection was lost; the SDK starts reconnecting.
    virtual void on_disconnected() = 0;
    // The SDK re-established the connection after notify_code attempts.
    virtual void on_reconnected(unsigned int notify_code) = 0;
    // 1 gave up reconnecting, 2 login ended by the server, 4 protocol refused, 5 one attempt failed.
    virtual void on_error(unsigned int code) = 0;
    // A message from the server; data is NUL-terminated after length bytes.
    virtual void on_message(unsigned short msgid, const char *data, unsigned int length) = 0;
    // The SDK asks for the status text it sends with its heartbeat: write at most size bytes
    // (NUL included) into buffer and the text's length into *length.
    virtual void on_status_request(char *buffer, unsigned int size, unsigned short *length) = 0;
};

enum ReliableError {
    RELIABLE_GAVE_UP = 1,
    RELIABLE_LOGIN_ENDED = 2,
    RELIABLE_PROTOCOL_REFUSED = 4,
    RELIABLE_RECONNECT_FAILED = 5,
};

// 0: the channel is starting and events will follow; -1: already started; -2: bad arguments.
int reliable_init(IReliableEvent *sink, void (*log)(int level, const char *msg), const char *host,
                  unsigned short port);
// 0: stopped (also when it was not running).
int reliable_destroy();
// 0: kept and sent when connected (again after every reconnect); -1: not started.
int reliable_set_token(const unsigned char *data, unsigned int length);
// 0: queued for sending; -1: not started; -2: bad arguments.
int reliable_send_message(unsigned short msgid, unsigned char *data, unsigned int length);

// Channel timings, for hosts that need other values than the defaults (heartbeat 10000 ms,
// 5 reconnect attempts 1000 ms apart, connect time-out 5000 ms).
void reliable_set_timing(int heartbeat_ms, int reconnect_attempts, int reconnect_interval_ms,
                         int connect_timeout_ms);
// While attempts keep failing, the delay between them doubles from the reconnect interval up to
// max_reconnect_interval_ms (default 30000), also across a stop and a prompt start of the channel
// (a start later than that interval after the last failure tries at once); the log then tells the
// first failure and at most one count every failure_log_interval_ms (default 60000).
void reliable_set_backoff(int max_reconnect_interval_ms, int failure_log_interval_ms);
