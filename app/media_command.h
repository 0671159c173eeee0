#pragma once

// "quorl media peaks|decode|play|waveform FILE ...": the DSP module by hand.
//
//   quorl media peaks FILE BUCKETS [--from MS] [--to MS]     one "min max" line a bucket
//   quorl media decode FILE --out RAW [--from MS] [--to MS] [--rate HZ] [--channels N]
//                                                             32-bit float samples, interleaved
//   quorl media play FILE                                    plays it, printing the position
//   quorl media waveform FILE --out PNG [--width PX] [--height PX] [--from MS] [--to MS]
//                                                             the clip lane's waveform as a picture
//
// The range defaults to the whole sound. Exit code: 0 on success, 1 when the file cannot be
// read or played, 2 for a usage error.

#include <QStringList>

namespace quorl {

// Runs the command with the arguments after "media"; needs an application object and a current
// engine.
[[nodiscard]] int runMediaCommand(const QStringList& arguments);

} // namespace quorl
