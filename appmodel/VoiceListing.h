#pragma once
// How a listing of the speech-service account's voices ended, for the caller that shows it: the
// settings window tells a key the service refused apart from a listing that worked.

namespace vx {

enum class VoiceListing {
  // No key is stored, so nothing was asked.
  noKey,
  // The account's voices replaced the list.
  listed,
  // The account has no voices; the list stayed as it was.
  noVoices,
  // The service refused the key (401 or 403); the built-in voices took the list's place.
  keyRejected,
  // The service could not be asked or answered otherwise; the built-in voices took the list's place.
  failed,
};

}  // namespace vx
