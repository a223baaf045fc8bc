#pragma once

class DemoApi;
class DemoScenario;

// The schedule of the demo account: the upcoming meetings and the finished ones in pages.
namespace DemoCourseLists {
void addRoutes(DemoApi &api, DemoScenario &scenario);
}
