// A stand-in interactive page: records every bridge call and every message from the client,
// answers page changes like a real page and sends its first state unless told to keep quiet.
window.calls = [];
window.received = [];
var quiet = location.search.indexOf("quiet") >= 0;
var total = 4;
var active = 1;

function tell(type) {
    if (quiet)
        return;
    // Not a scheme the engine knows: it resolves against the page and the client catches it.
    fetch("qvm_bridge://" + type + "?totalPage=" + total + "&activePage=" + active + "&slideId=s" + active)
        .catch(function () {});
}

function show() {
    document.getElementById("active").textContent = active;
    document.getElementById("total").textContent = total;
}

window.qvm_bridge = {
    sendMessage: function () {
        var args = Array.prototype.slice.call(arguments);
        window.calls.push(args.join(","));
        if (args[0] === "HANDLE_CHANGE_PAGE") {
            if (args[1] === "nextstep" && active < total) active++;
            else if (args[1] === "prestep" && active > 1) active--;
            else if (args[1] === "goto" && args[2] >= 1 && args[2] <= total) active = args[2];
        } else if (args[0] === "HANDLE_NEW_SLIDE" || args[0] === "HANDLE_COPY_SLIDE") {
            total++;
            active = total;
        }
        show();
        tell("SEND_PLAYER_PAGE");
    }
};

document.addEventListener("click", function () {
    window.calls.push("click");
});

window.send = function (value) {
    window.ctx.onMsg(value);
};

new QWebChannel(qt.webChannelTransport, function (channel) {
    window.ctx = channel.objects.context;
    window.ctx.sendMessage.connect(function (text) {
        window.received.push(text);
    });
    document.title = "ready";
    tell("SEND_PLAYER_INIT");
});
