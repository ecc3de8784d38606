#pragma once

// Makes the window readable through the platform's accessibility bus: each field
// caption a static text with its spoken name and a text interface holding what it
// shows, the memos without their switched-off scroll bars, and the client area
// without the squares under the captions or hidden fields. Idempotent.
void InstallAccessibleInterfaces();
