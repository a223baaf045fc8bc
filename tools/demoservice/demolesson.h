#pragma once

class DemoApi;
class DemoPush;
class DemoRoomServer;
class DemoScenario;

// What a class held on the demo needs of the service besides entering it and the dice, race and
// countdown: who is in class, the roster and its likes, the answer card, the answer sheet, the
// team contest's result, ending the class (pushed as over, and told to the room server, which
// tells everybody in the room) and the replay position. The state
// lives in scenario items by course id ("course_presence", "course_cards", "course_sheets",
// "course_praise", "course_pk", "replay_progress"), so a scenario may begin with any of it.
namespace DemoLesson {

// After DemoApi's own routes: it adds to "course/room/connect" and "course/tool/destroy".
void addRoutes(DemoApi &api, DemoScenario &scenario, DemoPush &push, DemoRoomServer &roomServer);

} // namespace DemoLesson
