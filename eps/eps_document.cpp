// Framing of the EPS file: header, setup, body, trailer.
#include "eps/eps_document.h"

#include "eps/eps_bodies.h"
#include "eps/eps_line.h"
#include "eps/eps_prolog.h"
#include "sdk/owner.h"

namespace {

void Line(HostFileWriter* file, const String& text) {
  // Each framing line goes through WriteLine with a line end, so it gets the 8-bit conversion and
  // CR LF.
  WriteLine(file, text, true);
}

String Number(int64_t value) {
  return String::FromInt(value);
}

}  // namespace

int32_t WriteComments(const EpsPage& page, HostFileWriter* file, const String& title) {
  String name;
  String organisation;
  OwnerRecord(name, organisation);
  const HostDateTime now = LocalTime();
  // Day, month and year are joined by dots without zero padding.
  const String date = Number(now.day) + "." + Number(now.month) + "." + Number(now.year);
  const String time = Number(now.hour) + ":" + Number(now.minute) + ":" + Number(now.second);

  // Only a standalone file claims EPSF conformance.
  Line(file, page.standalone ? "%!PS-Adobe-3.0 EPSF-3.0" : "%!PS-Adobe-3.0");
  Line(file, "%%Creator: Vexmark Orvel 2002");
  // The owner's name and organisation are escaped, so a parenthesis in them cannot close the
  // string.
  Line(file,
       String("%%For: (") + PostScriptText(name) + ") (" + PostScriptText(organisation) + ")");
  Line(file, String("%%Title: (") + PostScriptText(title) + ")");
  Line(file, String("%%CreationDate: (") + date + ") (" + time + ")");
  // The bounding box spans from the origin to the drawing's width and height.
  Line(file, String("%%BoundingBox: 0 0 ") + Number(page.drawing.width) + " " +
                 Number(page.drawing.height));
  Line(file, "%AI5_FileFormat 3.0");
  Line(file, "%%EndComments");
  // Always returns 1, because the results of the writes are not checked.
  return 1;
}

int32_t WriteProlog(const EpsPage& page, HostFileWriter* file) {
  // Only a standalone file carries a prolog; otherwise the prolog section stays empty.
  if (page.standalone) WriteStandaloneProlog(file);
  return 1;
}

int32_t WriteHeader(const EpsPage& page, HostFileWriter* file, const String& title) {
  WriteComments(page, file, title);
  Line(file, "%%BeginProlog");
  WriteProlog(page, file);
  Line(file, "%%EndProlog");
  Line(file, "%%BeginSetup");
  // This begin must stay paired with the end the trailer writes for a standalone file.
  if (page.standalone) Line(file, "Vexmark_Standalone begin");
  // The two setups are initialised in this order, and the trailer terminates them in reverse.
  Line(file, "Adobe_level2_AI5 /initialize get exec");
  Line(file, "Adobe_Illustrator_AI5 /initialize get exec");
  Line(file, "%%EndSetup");
  return 1;
}

int32_t WriteTrailer(const EpsPage& page, HostFileWriter* file) {
  Line(file, "%%PageTrailer");
  Line(file, "gsave annotatepage grestore showpage");
  Line(file, "%%Trailer");
  Line(file, "Adobe_Illustrator_AI5 /terminate get exec");
  Line(file, "Adobe_level2_AI5 /terminate get exec");
  if (page.standalone) Line(file, "end");
  Line(file, "%%EOF");
  return 1;
}

void WriteEpsDocument(const EpsPage& page, HostFileWriter* file, const String& title) {
  WriteHeader(page, file, title);
  // Even when the body stops early on an abort, the trailer still follows, so the file stays
  // framed.
  WriteDrawingBody(page, file);
  WriteTrailer(page, file);
}
