// A walker of New's search over plain workers: walks the chunks of the draw stream
// that the game's worker hands it and sends back their records.
'use strict';

importScripts('tallimo-walk.js');

// The record's head (attempts, exit, successAt, success) and the starts it recorded.
const kRecordHead = 4;
const kRecorded = 256;

TallimoWalker().then((walker) => {
  onmessage = (event) => {
    const m = event.data;
    const at = walker._tallimo_walk(m.size, m.numbers, m.stateHigh, m.stateLow, m.hasLow ? 1 : 0,
                                    m.begin, m.end) / 8;
    const heap = walker.HEAPF64;
    const record = heap.slice(at, at + kRecordHead + Math.min(heap[at], kRecorded));
    postMessage({search: m.search, chunk: m.chunk, record}, [record.buffer]);
  };
  postMessage({ready: true});
});
