// FrameApplicationServices.h
//
// The frame's answers to what the lower layers ask of the application (data
// folder, reference files, progress, cancellation), registered with them.
#pragma once

// Registers the frame's services with the lower layers. Called when the frame
// object is created, before anything below can ask.
void RegisterFrameApplicationServices();
