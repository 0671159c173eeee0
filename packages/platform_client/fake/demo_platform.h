#pragma once

// The contents the development platform starts with: two organisations, each with projects
// whose current revisions are small Quorl projects (a manifest and a page), one project without
// any revision.

namespace quorl {

class FakePlatform;

void seedDemoPlatform(FakePlatform& platform);

} // namespace quorl
