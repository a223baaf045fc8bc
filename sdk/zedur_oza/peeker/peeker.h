#pragma once

// The media SDK's peeker: live pictures of a set of watched users from a peek server.
//
// One peeker exists at a time. It connects to the peek server over TLS (the server's certificate
// chain and host name are checked against the trusted certificates of the default TLS
// configuration), tells it the watched users and hands every picture that arrives to the filter,
// on the peeker's own thread. After destroy_peeker() has returned neither the event receiver nor
// the filter is called again.

struct PeekVideoFrame
{
    const unsigned char *y;
    const unsigned char *u;
    const unsigned char *v;
    int width;
    int height;
    int y_stride;
    int u_stride;
    int v_stride;
};

namespace MultiSdk {

class IPeekEvent
{
public:
    virtual ~IPeekEvent() = default;
    // The connection to the peek server stands (0) or could not be made (the socket error + 1).
    virtual void on_connect_notify(unsigned int result) = 0;
    // The connection was lost or refused; every stream it carried has been reported stopped.
    virtual void on_disconnect_notify() = 0;
    // The server took the latest list of watched users.
    virtual void on_watch_list_notify() = 0;
    // The stream of uid in roomId ended.
    virtual void on_peek_stopped_notify(unsigned int uid, unsigned int roomId) = 0;
};

class IPeekerFilter
{
public:
    virtual ~IPeekerFilter() = default;
    // One I420 picture; its planes are valid only during the call. The result is not used.
    virtual int on_video_frame(unsigned int uid, unsigned int roomId, const PeekVideoFrame *frame) = 0;
};

class IPeekFrameWork
{
public:
    // 0: accepted (the outcome arrives through the event receiver); -1: not accepted.
    virtual int get_version() const = 0;
    virtual int set_event(IPeekEvent *event) = 0;
    // Connects to host:port as uid and asks for the pictures of the count users in uids. -1 when
    // the peek has already started or the arguments are unusable.
    virtual int start_peek(unsigned int uid, const char *host, unsigned short port, int count, int *uids,
                           IPeekerFilter *filter) = 0;
    // Closes the connection; a later start_peek may open a new one.
    virtual int stop_peek() = 0;
    // Replaces the watched users; flush drops the pictures of users no longer watched at once.
    virtual int update_peek(bool flush, int count, int *uids) = 0;

protected:
    virtual ~IPeekFrameWork() = default;
};

// The one peeker; created on the first call, the same one until destroy_peeker().
IPeekFrameWork *create_peeker();
// Closes the connection and joins the peeker's thread.
void destroy_peeker();

} // namespace MultiSdk
