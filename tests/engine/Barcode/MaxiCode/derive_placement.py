#!/usr/bin/python3
"""Derives the MaxiCode module placement (the table in MaxiCodeBodyRecognizer.cpp) from zint.

Symbols of modes 4 and 6 with random code-set-A text are written by `zint --dump`; their 144 code words are
computed here (mode word, text, PAD, Reed-Solomon over GF(64) with x^6 + x + 1, the secondary message
dealt into two halves). Every bit of every code word is matched to the one module that equals it in all
symbols; mode-2 and mode-5 symbols vary the mode word's bits, and positions already taken, the orientation
modules and the finder's zone are eliminated. Prints the table rows to standard output, "ok" to stderr.
"""
import random, subprocess, sys
# GF(64), x^6 + x + 1
EXP=[0]*126; LOG=[0]*64
x=1
for i in range(63):
    EXP[i]=x; EXP[i+63]=x; LOG[x]=i
    x<<=1
    if x&64: x^=0x43
def mul(a,b):
    return 0 if a==0 or b==0 else EXP[LOG[a]+LOG[b]]
def rs(data,n):
    g=[1]
    for i in range(1,n+1):
        ng=[0]*(len(g)+1)
        for j,c in enumerate(g):
            ng[j]^=c
            ng[j+1]^=mul(c,EXP[i])
        g=ng
    rem=[0]*n
    for d in data:
        f=d^rem[0]
        rem=rem[1:]+[0]
        for j in range(n):
            rem[j]^=mul(f,g[j+1])
    return rem
def words(text,mode):
    vals=[mode]+[ (ord(ch)-64 if 'A'<=ch<='Z' else ord(ch)) for ch in text]
    vals+= [33]*(94-len(vals))
    prim=vals[:10]; sec=vals[10:]
    out=prim+rs(prim,10)
    halves=[sec[0::2],sec[1::2]]
    halves=[h+rs(h,20) for h in halves]
    for i in range(124):
        out.append(halves[i%2][i//2])
    return out
def dump(text,mode):
    o=subprocess.run(["zint","-b","57","--mode=%d"%mode,"--dump","-d",text],capture_output=True,text=True,check=True).stdout
    rows=[]
    for line in o.strip().split("\n"):
        bits=''.join(format(int(h,16),'08b') for h in line.split())
        rows.append([int(b) for b in bits[:30]])
    return rows
rnd=random.Random(7)
samples=[]
for t in range(60):
    alphabet="ABCDEFGHIJKLMNOPQRSTUVWXYZ "+''.join(chr(v) for v in range(34,59))
    while True:
        text=''.join(rnd.choice(alphabet) for _ in range(93))
        run=0; good=True
        for ch in text:
            run = run+1 if ch.isdigit() else 0
            if run>=6: good=False
        if good: break
    mode=4+2*(t%2)
    samples.append((words(text,mode),dump(text,mode)))
extra=[]
for t in range(16):
    postal=rnd.randrange(10**8,10**9)
    o=subprocess.run(["zint","-b","57","--mode=2","--primary=%09d840001"%postal,"--dump","-d","HELLO"],capture_output=True,text=True,check=True).stdout
    rows=[[int(b) for b in ''.join(format(int(h,16),'08b') for h in line.split())[:30]] for line in o.strip().split("\n")]
    w0=2|(postal&3)<<4
    extra.append((w0,rows))
for m5 in range(8):
    text=''.join(rnd.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ") for _ in range(60))
    o=subprocess.run(["zint","-b","57","--mode=5","--dump","-d",text],capture_output=True,text=True,check=True).stdout
    rows=[[int(b) for b in ''.join(format(int(h,16),'08b') for h in line.split())[:30]] for line in o.strip().split("\n")]
    extra.append((5,rows))
table=[]
ok=True
for k in range(144):
    for b in range(6):
        cands=[]
        for r in range(33):
            for c in range(30):
                if all(((w[k]>>(5-b))&1)==m[r][c] for w,m in samples) and (k!=0 or all(((w0>>(5-b))&1)==m[r][c] for w0,m in extra)):
                    cands.append((c,r))
        table.append(cands)
used=set()
orient=[(9,10),(9,11),(10,11),(9,17),(10,17),(10,18),(16,20),(16,21),(17,20),(22,17),(23,16),(23,17),(22,10),(22,11),(23,10),(15,7),(16,7),(16,8),(0,28),(0,29)]
for r,c in orient: used.add((c,r))
ex={11:(11,15),12:(11,17),13:(10,17),14:(10,18),15:(9,18),16:(9,19),17:(9,18),18:(10,18),19:(10,17),20:(11,17),21:(11,16)}
for r in range(33):
    if r%2: used.add((29,r))
    if r in ex:
        for c in range(ex[r][0],ex[r][1]+1): used.add((c,r))
changed=True
while changed:
    changed=False
    for i,cands in enumerate(table):
        if len(cands)==1: used.add(cands[0])
    for i,cands in enumerate(table):
        if len(cands)>1:
            n=[p for p in cands if p not in used]
            if len(n)<len(cands):
                table[i]=n; changed=True
for i,cands in enumerate(table):
    if len(cands)!=1:
        ok=False; print("word",i//6,"bit",i%6,cands,file=sys.stderr)
    table[i]=cands[0] if cands else (-1,-1)
print("ok" if ok else "FAIL",file=sys.stderr)
for k in range(144):
    print("\t{" + ", ".join("{%d, %d}"%table[k*6+b] for b in range(6)) + "},")
