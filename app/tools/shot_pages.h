#pragma once

// How qelmor-shot (and the UI tests that check it) bring the app to the page
// they look at, and when that page shows what it is going to show.

namespace qelmor::app {

class AppRoot;

// Home page `page` (its place in the navigation, from 0) as a user reaches it. The app
// opens on the display page, and the display inventory that page starts is
// what every other home page lists its displays from, so it is started first.
void openHomePage(AppRoot& root, int page);

// The pages' own loading has ended: the display inventory and its
// catalogues are read, no change or mode switch is running, and the monitor
// page lists the displays the inventory does.
bool pagesSettled(AppRoot& root);

} // namespace qelmor::app
