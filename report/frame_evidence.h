// The frame test's evidence, printed after the message that no page frame
// was found.
#ifndef REPORT_FRAME_EVIDENCE_H
#define REPORT_FRAME_EVIDENCE_H

// Prints the "Frame test:" line: what each segment showed.
void report_frame_evidence(void);

#endif
