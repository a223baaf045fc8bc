// Connects to the client's "context" object and records what the client sends.
window.received = [];
window.permResult = null;

new QWebChannel(qt.webChannelTransport, function (channel) {
    window.ctx = channel.objects.context;
    window.ctx.sendMessage.connect(function (json) {
        window.received.push(json);
    });
    document.title = "ready";
});

window.send = function (value) {
    window.ctx.onMsg(value);
};

window.askNotifications = function () {
    window.permResult = null;
    Notification.requestPermission().then(function (result) {
        window.permResult = result;
    });
};

window.download = function (path) {
    var link = document.createElement("a");
    link.href = path;
    document.body.appendChild(link);
    link.click();
};


