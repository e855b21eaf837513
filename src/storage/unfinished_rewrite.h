#pragma once

#include "storage/atomic_write.h"
#include "storage/message_sink.h"

#include <QString>
#include <string>

// A file whose folder takes no new files can only be rewritten in place,
// and a rewrite in place cut short (a kill, a full disk) would leave the
// only copy half-written. So the whole new content is first kept in the
// user's own state folder, and the next start finishes the rewrite from it.

// $XDG_STATE_HOME/quillock/unfinished (~/.local/state/... when unset).
QString UnfinishedRewritesFolder();

// Rewrites the regular file at `path` in place, after keeping `bytes` whole
// in the state folder. Refused (OpenFailed) when that copy cannot be kept.
// After a failure the copy stays, and the reason names it.
WriteResult RewriteInPlaceKeepingACopy(const QString& path, const std::string& bytes);

// Finishes a rewrite of `path` in place that was cut short. When the file
// was changed since by someone else, it is left as it is and the copy is
// kept under another name. Either is told to `sink`; nothing is told when
// there was nothing to finish.
void FinishUnfinishedRewrite(const QString& path, MessageSink& sink);
