#pragma once

// The gate between the sender and the listeners of one thread: while a send is
// under way no received message is delivered, and when it ends the listeners
// that held messages back are told to go on. Per thread: the program uses the
// GUI thread only, and a copy of the transport on another thread (as the tests
// run one) keeps a gate of its own.

#include <functional>

namespace transport {

bool SendUnderWay();
void BeginSend();
void EndSend();
// A listener to be told when the last send under way has ended; key names it.
void AddListener(const void* key, std::function<void()> resume);
void RemoveListener(const void* key);

}  // namespace transport
