.pragma library

// Seconds as the four dials show them: tens of minutes, minutes, tens of seconds, seconds.
function split(time) {
    var t = Math.max(0, Math.floor(time))
    var minutes = Math.floor(t / 60)
    var seconds = t % 60
    return [Math.floor(minutes / 10), minutes % 10, Math.floor(seconds / 10), seconds % 10]
}

function join(d0, d1, d2, d3) {
    return (d0 * 10 + d1) * 60 + d2 * 10 + d3
}
