// C entry of the message routing (see scannav.h): the process-wide sink.
#include "base/message.h"
#include "src/abi/entry.h"

extern "C" {

void scannav_set_message_sink(scannav_message_sink sink, void* user) {
  scannav::set_process_message_sink({sink, user});
}

}  // extern "C"
