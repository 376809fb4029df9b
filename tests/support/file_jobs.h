// Letting the program's file jobs end in a test, as the frames that follow them would.
#pragma once

#include "editors/custom_image_editor.h"
#include "platform/jobs/file_worker.h"

namespace torq::testing {

// Waits for every file job started so far and applies the results, as the next frame does.
inline void FinishFileJobs(FileWorker& files) {
  files.WaitForJobs();
  files.DeliverFinished();
}

// The "Load Image" button's load, chooser answer already queued, once its decode has ended:
// Cancelled, Loaded, LoadFailed or TooSmall.
inline ImageLoadResult LoadPicture(CustomImageEditor& editor, FileWorker& files, Dialogs& dialogs,
                                   ConfigurationRecord& record) {
  ImageLoadResult outcome = ImageLoadResult::Started;
  const ImageLoadResult started =
      editor.LoadImage(dialogs, record, [&outcome](ImageLoadResult ended) { outcome = ended; });
  if (started != ImageLoadResult::Started) return started;
  FinishFileJobs(files);
  return outcome;
}

}  // namespace torq::testing
