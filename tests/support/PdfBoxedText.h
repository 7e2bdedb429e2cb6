// PdfBoxedText.h
//
// Reading a report's check boxes back with outside tools: the page contents
// as qpdf writes them uncompressed give each drawn box and tick, pdftotext's
// word boxes give the word each box stands beside.
#pragma once

// The report's words in reading order, each drawn check box written before
// the word it stands beside as "[X]" (ticked) or "[ ]", read from the page
// contents by qpdf and the word boxes of pdftotext.
inline const char* const kBoxedTextScript = R"py(import html,re,subprocess,sys
pdf=sys.argv[1]
num=r'(-?[0-9.]+)'
qdf=subprocess.run(['qpdf','--qdf','--object-streams=disable',pdf,'-'],capture_output=True).stdout.decode('latin-1')
streams={int(p):t for p,t in re.findall(r'%% Contents for page (\d+)\n(?:%%[^\n]*\n)*\d+ 0 obj\n<<.*?>>\nstream\n(.*?)endstream',qdf,re.S)}
bbox=subprocess.run(['pdftotext','-bbox',pdf,'-'],capture_output=True).stdout.decode('utf-8')
out=[]
for n,page in enumerate(bbox.split('<page ')[1:],1):
  height=float(re.search(r'height="([0-9.]+)"',page).group(1))
  words=[[float(a),float(b),float(c),float(d),html.unescape(w)] for a,b,c,d,w in re.findall(r'<word xMin="'+num+'" yMin="'+num+'" xMax="'+num+'" yMax="'+num+'">([^<]*)</word>',page)]
  text=streams.get(n,'')
  ticks={(round(float(x)-2,2),round(float(y)-4,2)) for x,y in re.findall(num+' '+num+r' m\s',text)}
  for x,y in re.findall(num+' '+num+r' 8 8 re',text):
    x,y=float(x),float(y)
    base=height-y-0.5
    beside=[w for w in words if x+8<=w[0]<=x+16 and w[1]<base<=w[3]+1]
    if beside:
      w=min(beside,key=lambda w:w[0])
      w[4]=('[X] ' if (round(x,2),round(y,2)) in ticks else '[ ] ')+w[4]
  lines=[]
  for w in sorted(words,key=lambda w:w[3]):
    if lines and w[3]-lines[-1][0][3]<2: lines[-1].append(w)
    else: lines.append([w])
  out+=[w[4] for line in lines for w in sorted(line,key=lambda w:w[0])]
print(' '.join(out))
)py";
